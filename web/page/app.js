// The page over the compiled core. Every choice it offers and every word
// of a result come from the core (web/requests/consult.cpp, web/requests/fight.cpp): this
// script builds the line of a consultation from the controls, keeps the
// answers the core gave back, and shows the reply; it keeps the journal's
// files in the browser's storage, saved after every change and before the
// change is shown. A core that fails (its memory spent, a fault) is made
// again from the files kept, and the master is told.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const kinds = ['critico', 'maldestro', 'incantesimo', 'manovra', 'resistenza', 'dadi'];
  const views = ['scontro', 'giornale'];
  // The consultations whose results have effects to apply.
  const applicable = ['critico', 'maldestro', 'incantesimo'];
  let core = null;
  let menu = null;
  let kind = 'critico';
  let answers = [];
  let typedLast = false;
  let line = '';
  let fightState = null;
  // The consultation on show was started from the fight tab, for the one
  // whose action it is: once its result is applied the fight comes back.
  let fromFight = false;
  // The action of the one on turn begun from the fight tab: who acts, on
  // whom ('' none), the program whose usual answers it took, the critical
  // that follows a spell as they knew it; and each one's last action, for
  // its repeat.
  let act = null;
  const lastAction = new Map();
  let saveError = '';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Calls a function of the core with one text, or none, and reads its
  // JSON reply. The text goes whole, as UTF-8 with its length: a NUL in
  // it is for the core to judge. A core that fails, by its own reply
  // (it could not take the memory it needed) or by a fault of the
  // WebAssembly, gives { guasto: why } and is made again (remake).
  function call(name, text) {
    if (!core) return { guasto: 'La pagina sta ripartendo: riprova fra un attimo.' };
    let reply;
    try {
      let at = 0;
      if (text === undefined) {
        reply = core['_' + name]();
      } else {
        const bytes = encoder.encode(text);
        at = core._malloc(Math.max(bytes.length, 1));
        if (!at) return broken('Memoria insufficiente.');
        core.HEAPU8.set(bytes, at);
        reply = core['_' + name](at, bytes.length);
        core._free(at);
      }
      reply = JSON.parse(decoder.decode(core.HEAPU8.subarray(reply, reply + core._zedul_reply_size())));
    } catch (e) {
      // An allocation that the core could not make ends it in abort()
      // ("Aborted()"), or in a C++ throw (a number, the exception's
      // address): it catches nothing and throws nothing else. Anything
      // else is a fault of the WebAssembly.
      console.error(e);
      const memory = typeof e === 'number' || /^Aborted\(/.test(String(e && e.message));
      return broken(memory ? 'Memoria insufficiente.' : 'Errore interno della pagina.');
    }
    return reply.guasto === undefined ? reply : broken(reply.guasto);
  }

  // The core failed: what it holds may be half changed, so it is left and
  // made again from the files kept; the master is told why, and that
  // nothing kept is lost.
  let remaking = null;
  function broken(why) {
    const said = why + ' La pagina è ripartita dall\'ultima modifica tenuta nel giornale: nulla di quello che era ' +
      'tenuto è perso.';
    core = null;
    journalOpen = false;
    if (!remaking) remaking = remake(said);
    return { guasto: said };
  }

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Fills a select with [value, label] pairs.
  function fill(select, items) {
    select.replaceChildren(...items.map(([value, label]) => element('option', { value: String(value) }, label)));
  }

  // A group of radio buttons drawn as large keys, one checked.
  function keys(box, name, items, checked) {
    box.replaceChildren();
    items.forEach(([value, label], i) => {
      const id = name + '-' + i;
      const input = element('input', { type: 'radio', name, id, value: String(value) });
      input.checked = String(value) === String(checked);
      box.append(input, element('label', { for: id }, label));
    });
  }

  function checked(name) {
    const e = document.querySelector('input[name="' + name + '"]:checked');
    return e ? e.value : '';
  }

  // A number as the master typed it, with no blanks: the core checks it.
  const typed = (id) => 'm' + $(id).value.replace(/\s+/g, '');

  // The choices of the consultation on show, as the core's line begins.
  function choices() {
    switch (kind) {
      case 'critico':
        return ['critico', $('critico-tipo').value, checked('gravita')];
      case 'maldestro':
        return ['maldestro', $('maldestro-tabella').value, $('maldestro-codice').value || '0'];
      case 'incantesimo':
        return ['incantesimo', checked('famiglia'), $('incantesimo-limite').value || '0',
          $('incantesimo-armatura').value, typed('incantesimo-modificatore')];
      case 'manovra':
        return ['manovra', typed('manovra-modificatore')];
      case 'resistenza':
        return ['resistenza', $('resistenza-incantesimo').value, $('resistenza-vittima').value, typed('resistenza-bonus')];
      default:
        return ['dadi', checked('dadi')];
    }
  }

  // The selectors of the failure table chosen, the caps of the family.
  function dependentChoices() {
    const table = menu.failures[Number($('maldestro-tabella').value) - 1];
    fill($('maldestro-codice'), table.selectors.map((s) => [s.code, s.label]));
    $('maldestro-riga-codice').hidden = table.selectors.length === 0;
    const family = menu.families[Number(checked('famiglia')) - 1];
    fill($('incantesimo-limite'), family.caps.map((c) => [c.code, c.label]));
    $('incantesimo-riga-limite').hidden = family.caps.length === 0;
  }

  // The first tab's choices and every control's keys: what the first
  // result needs.
  function setUp() {
    fill($('critico-tipo'), menu.criticals.map((name, i) => [i + 1, name]));
    keys($('critico-gravita'), 'gravita', menu.severities.map((s) => [s.code, s.letter]), menu.severities[0].code);
    for (const form of document.querySelectorAll('form.pannello')) {
      // A typed field starts again at every key ('input'): its 'change',
      // when it loses the focus, would only wipe a roll begun below it.
      form.addEventListener('change', (ev) => {
        if (ev.target.type === 'text') return;
        if (ev.target.id === 'maldestro-tabella' || ev.target.name === 'famiglia') dependentChoices();
        restart();
      });
      form.addEventListener('input', (ev) => {
        if (ev.target.tagName === 'INPUT' && ev.target.type === 'text' && ev.target.id !== 'critico-colpi') restart();
      });
      form.addEventListener('submit', (ev) => ev.preventDefault());
    }
    for (const button of document.querySelectorAll('.segno')) {
      button.addEventListener('click', () => {
        const input = $(button.dataset.for);
        input.value = input.value.startsWith('-') ? input.value.slice(1) : '-' + input.value;
        restart();
      });
    }
    for (const k of kinds.concat(views)) {
      $('scheda-' + k).addEventListener('click', () => {
        fromFight = false;
        act = null;
        show(k);
      });
    }
    setUpFight();
  }

  // The rest: the other tabs' choices and the journal. Done once, when
  // the page is first idle after the first tab is on the screen, or
  // before, at the first tap that needs it: a result to keep opens the
  // journal alone.
  let rest = false;
  function setUpRest() {
    openJournalOnce();
    if (rest) return;
    rest = true;
    fill($('maldestro-tabella'), menu.failures.map((t, i) => [i + 1, t.name]));
    keys($('incantesimo-famiglia'), 'famiglia', menu.families.map((f, i) => [i + 1, f.name]), 1);
    fill($('incantesimo-armatura'), menu.armours.map((name, i) => [i + 1, (i + 1) + ': ' + name]));
    fill($('resistenza-incantesimo'), menu.levels.map((l) => [l, String(l)]));
    fill($('resistenza-vittima'), menu.levels.map((l) => [l, String(l)]));
    keys($('dadi-tipo'), 'dadi', menu.dice.map((name, i) => [i + 1, name]), 1);
    dependentChoices();
  }

  let journalTried = false;
  function openJournalOnce() {
    if (journalTried) return;
    journalTried = true;
    openJournal();
  }

  function show(k) {
    setUpRest();
    for (const other of kinds.concat(views)) {
      $('scheda-' + other).setAttribute('aria-selected', String(other === k));
      $('pannello-' + other).hidden = other !== k;
    }
    $('risultato').hidden = views.includes(k);
    // The action's line above its consultation; a critical's blow on its
    // target, and its severity left to choose, or none.
    const blows = !!(act && act.target && k === 'critico');
    $('azione').hidden = !act || views.includes(k);
    $('critico-riga-colpi').hidden = $('nessun-critico').hidden = !blows;
    if (act) {
      $('azione-testo').textContent = 'Azione di ' + act.attacker + (act.target ? ' su ' + act.target : ', senza bersaglio') + '.';
      $('critico-colpi-etichetta').textContent = 'Pf inflitti su ' + act.target + ' (vuoto: nessuno)';
    }
    if (!act) {
      unmark();
      if (!checked('gravita')) document.querySelector('input[name="gravita"]').checked = true;
    }
    if (views.includes(k)) return;
    kind = k;
    restart();
  }

  // A new consultation with the choices on show: no answers yet. The
  // focus stays where the master is typing.
  function restart() {
    typedLast = false;
    answers = [];
    consult();
  }

  // An answer of the master's. A result it finishes is kept in the
  // browser's storage before it is drawn (keepResult): however fast the
  // taps come, or the page is closed, no result shown is lost. Under it a
  // line says whether it was kept.
  function answer(word, byTyping) {
    typedLast = byTyping;
    answers.push(word);
    consult(true);
  }

  function consult(keep) {
    if (act && kind === 'critico' && !checked('gravita')) {
      $('risultato').replaceChildren(element('p', { class: 'aiuto' }, 'Tocca la gravità del critico.'));
      return;
    }
    // A target whose armour (or level) the fight does not know: the master says it.
    const unknown = act && { incantesimo: ['incantesimo-armatura', 'l\'armatura del bersaglio'],
      resistenza: ['resistenza-vittima', 'il livello della vittima'] }[kind];
    if (unknown && !$(unknown[0]).value) {
      answers = [];
      $('risultato').replaceChildren(element('p', { class: 'aiuto' }, 'Scegli ' + unknown[1] + '.'));
      $(unknown[0]).focus();
      return;
    }
    line = choices().concat(answers).join(' ');
    let reply = call('zedul_consult', line);
    // The critical that follows a spell, as the action knew it.
    if (act && act.follow && reply.ask && !reply.ask.roll && !reply.error) {
      answers = reply.answers.concat(['c' + act.follow]);
      reply = call('zedul_consult', choices().concat(answers).join(' '));
    }
    if (reply.guasto !== undefined) {
      answers = [];
      $('risultato').replaceChildren(element('p', { class: 'errore', role: 'alert' }, reply.guasto));
      return reply;
    }
    // The line as the journal and the fight take it: with the program's
    // rolls as they were made, not to be made again.
    answers = reply.answers;
    line = choices().concat(answers).join(' ');
    const said = keep && !reply.ask && !reply.error && reply.parts.length ? keepResult(line) : null;
    if (said !== null && act) learn();
    draw(reply);
    const end = $('risultato').lastElementChild;
    if (said !== null) {
      lastNote = element('p', { class: 'aiuto tenuto', role: 'status' }, said);
      $('risultato').append(lastNote);
    }
    if (keep && end) keysInView(end);
    return reply;
  }

  // After an answer, the keys that end what was drawn ("Applica gli
  // effetti", the next question) are scrolled up into the screen, no
  // further than they need: on a phone a long result (a failure and the
  // critical it calls) would leave them below it. A result taller than
  // the screen keeps its start above, to be read by scrolling back.
  function keysInView(e) {
    const below = e.getBoundingClientRect().bottom + 12 - window.innerHeight;
    if (below > 0) window.scrollBy(0, below);
  }

  // A finished consultation kept: what the line under it says. Its time
  // and its line, which make the result again word for word, go first
  // into the list of results waiting in the browser's storage; the
  // journal takes them once the frame that shows the result is drawn, or
  // before any other request of the fight, or at the next load if the
  // page was closed first (flush). A browser that keeps nothing has the
  // journal take it at once.
  let lastNote = null;
  function keepResult(resultLine) {
    if (journalClosed) return 'Non tenuto nel giornale. ' + journalClosed;
    if (waiting.add({ time: now(), line: resultLine })) {
      if (!flushing) {
        flushing = true;
        requestAnimationFrame(() => setTimeout(() => {
          flushing = false;
          flush();
        }, 0));
      }
      return 'Tenuto nel giornale.';
    }
    const reply = fightCall('risultato', [resultLine]);
    if (reply.guasto !== undefined) return 'Non tenuto nel giornale. ' + reply.guasto;
    if (reply.error) return 'Non tenuto nel giornale: ' + reply.error;
    return saveError || (store.lasting ? 'Tenuto nel giornale.' : 'Tenuto nel giornale della pagina, non nel browser.');
  }

  // The results waiting for the journal, oldest first, as the browser's
  // storage keeps them ("zedul/in-attesa"): each is taken off as soon as
  // the journal has it.
  const waiting = {
    key: 'zedul/in-attesa',
    list: null,
    // False when the browser's storage takes nothing.
    add(entry) {
      const list = this.all();
      list.push(entry);
      try {
        window.localStorage.setItem(this.key, JSON.stringify(list));
        return true;
      } catch {
        list.pop();
        return false;
      }
    },
    // The results left by an earlier load, and those of this one.
    all() {
      if (this.list === null) {
        try {
          this.list = JSON.parse(window.localStorage.getItem(this.key) || '[]');
        } catch {
          this.list = [];
        }
        // Only what this page wrote: a line and its time for each.
        if (!Array.isArray(this.list)) this.list = [];
        this.list = this.list.filter((e) => e && typeof e.line === 'string' && typeof e.time === 'string');
      }
      return this.list;
    },
    // The oldest is in the journal now.
    done() {
      this.list.shift();
      try {
        if (this.list.length) window.localStorage.setItem(this.key, JSON.stringify(this.list));
        else window.localStorage.removeItem(this.key);
      } catch {
        // Storage refused: nothing was kept there either.
      }
    },
  };

  // The waiting results into the journal, each with its own time, in order.
  let flushing = false;
  function flush() {
    const list = waiting.all();
    if (!list.length) return;
    openJournalOnce();
    if (!journalOpen) return;
    while (list.length) {
      const entry = list[0];
      const reply = request('risultato', [entry.line], entry.time);
      if (reply.guasto !== undefined) {
        if (lastNote) lastNote.textContent = 'Non ancora nel giornale. ' + reply.guasto;
        return;
      }
      waiting.done();
      if (saveError && lastNote) lastNote.textContent = saveError;
    }
  }

  // ---- The fight and the journal ----

  // The journal's files, each kept in the browser's storage under
  // "zedul/giornale/NAME" and in the page's memory, the newest bytes the
  // core gave: a core made again is filled from there. Read once, when
  // the journal is first needed. A browser that refuses its storage
  // (SecurityError: its settings block the site's data) leaves the memory
  // alone: the page works, and says at once that closing it loses the
  // journal.
  const store = {
    files: new Map(),
    lasting: true,
    refused: '',
    storage: null,
    read() {
      const prefix = 'zedul/giornale/';
      try {
        this.storage = window.localStorage;
        for (let i = 0; i < this.storage.length; i++) {
          const key = this.storage.key(i);
          if (key.startsWith(prefix)) this.files.set(key.slice(prefix.length), this.storage.getItem(key));
        }
      } catch (e) {
        this.storage = null;
        this.lasting = false;
        this.refused = e.name || String(e);
        const warning = $('avviso');
        warning.textContent = 'Questo browser non lascia salvare nulla alla pagina (' + this.refused + '): il giornale ' +
          'resta solo finché la pagina è aperta. Esportalo prima di chiuderla.';
        warning.hidden = false;
      }
    },
    // Saves a file; the reason it could not be saved in the browser, or ''.
    set(name, text) {
      this.files.set(name, text);
      if (!this.storage) return this.refused;
      try {
        this.storage.setItem('zedul/giornale/' + name, text);
        return '';
      } catch (e) {
        return e.name || String(e);
      }
    },
    // The newest game session's file as it was kept, for a journal that
    // the core cannot open: "partita-DAY.txt", then "partita-DAY-2.txt"...
    newest() {
      const order = (name) => {
        const m = /^partita-(\d{4}-\d\d-\d\d)(?:-(\d+))?\.txt$/.exec(name);
        return m ? m[1] + String(m[2] || 1).padStart(9, '0') : '';
      };
      const names = [...this.files.keys()].filter(order).sort((a, b) => (order(a) < order(b) ? -1 : 1));
      return names.length ? { name: names[names.length - 1], text: this.files.get(names[names.length - 1]) } : null;
    },
  };

  // The time now in local time, as the journal writes it.
  function now() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
      two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());
  }

  // A request of the master's to the fight's core, once the journal is open.
  function fightCall(command, args) {
    openJournalOnce();
    flush();
    if (!journalOpen) {
      const why = journalClosed || 'La pagina sta ripartendo: riprova fra un attimo.';
      message($('scontro-messaggi'), [], why);
      message($('giornale-messaggi'), [], why);
      return { guasto: why };
    }
    return request(command, args);
  }

  // A request to the fight's core; the files it changed are saved in the
  // browser's storage before anything is shown as kept. A core that fails
  // says so where the fight's messages go.
  function request(command, args, time = now()) {
    const reply = call('zedul_fight', [time, command].concat(args || []).join('\n'));
    if (reply.guasto !== undefined) {
      message($('scontro-messaggi'), [], reply.guasto);
      message($('giornale-messaggi'), [], reply.guasto);
      return reply;
    }
    if (reply.files) {
      saveError = '';
      for (const f of reply.files) {
        // A journal only grows: most replies carry what was added to it.
        const text = f.added !== undefined ? (store.files.get(f.name) || '') + f.added : f.text;
        const why = store.set(f.name, text);
        if (why) saveError = 'Il giornale non è stato salvato nel browser (' + why + '): esportarlo per non perderlo.';
      }
      fightState = reply;
      drawFight();
    }
    return reply;
  }

  function message(box, lines, error) {
    box.replaceChildren(...lines.map((l) => element('span', { class: 'riga-messaggio' }, l + ' ')));
    if (error) box.append(element('span', { class: 'errore', role: 'alert' }, error));
  }

  // One combatant's card, in the order of action: the mark of the one
  // whose action it is, the figures under the core's heads (as the
  // console's table has them), "Pf finiti" once the hits taken reach the
  // hit points, each item that can be taken off with its own key, the
  // hits of an ordinary blow, and its two keys.
  function card(c, i, turn) {
    const li = element('li', { class: 'combattente' + (c.onTurn ? ' di-turno' : ''), 'data-nome': c.name });
    if (c.onTurn) li.setAttribute('aria-current', 'true');
    const head = element('div', { class: 'testa' });
    head.append(element('h3', {}, (i + 1) + '. ' + c.name));
    if (c.onTurn) head.append(element('span', { class: 'turno' }, '▶ di turno'));
    li.append(head);
    const dl = element('dl', { class: 'cifre' });
    fightState.words.heads.forEach((h, k) => {
      const d = element('div');
      d.append(element('dt', {}, h), element('dd', {}, c.cells[k]));
      dl.append(d);
    });
    li.append(dl);
    if (c.profileText) li.append(element('p', { class: 'profilo' }, c.profileText));
    if (c.spent) li.append(element('p', { class: 'finiti' }, fightState.words.spent));
    if (c.items.length) {
      const list = element('ul', { class: 'voci', 'aria-label': 'Stati di ' + c.name });
      for (const item of c.items) {
        const v = element('li');
        const off = element('button', { type: 'button', class: 'leva', 'aria-label': 'Togli «' + item + '» a ' + c.name }, 'togli');
        off.addEventListener('click', () => fightCall('leva', [c.name, item]));
        v.append(element('span', {}, item), off);
        list.append(v);
      }
      li.append(list);
    }
    li.append(blow(c, i, turn));
    const keys = element('div', { class: 'azioni' });
    const change = element('button', { type: 'button', class: 'modifica', 'aria-label': 'Modifica ' + c.name }, 'Modifica');
    const out = element('button', { type: 'button', class: 'togli', 'aria-label': 'Togli ' + c.name }, 'Togli');
    const note = element('button', { type: 'button', class: 'nota', 'aria-label': 'Nota per ' + c.name }, 'Nota');
    change.addEventListener('click', () => byHand(li, c, change));
    out.addEventListener('click', () => askOut(li, c, out));
    note.addEventListener('click', () => askNote(li, c));
    keys.append(change, note, out);
    // The turn given to this one, out of the order.
    if (!c.onTurn) {
      const give = element('button', { type: 'button', class: 'dai-turno', 'aria-label': 'Dai il turno a ' + c.name }, 'Turno');
      give.addEventListener('click', () => fightCall('dai', [c.name]));
      keys.append(give);
    }
    li.append(keys);
    return li;
  }

  // The hits of an ordinary blow on a combatant, and by whom: the one
  // whose action it is, as the console has it, or, when no one is on
  // turn, the last attacker; never the one struck, who gets "not said".
  // Any other combatant can be chosen.
  function blow(c, i, turn) {
    const form = element('form', { class: 'colpi', 'aria-label': fightState.words.damage + ' per ' + c.name });
    const id = 'colpi-' + i;
    const input = element('input', { id, type: 'text', inputmode: 'numeric', autocomplete: 'off', enterkeyhint: 'go',
      class: 'colpi-pf', placeholder: 'Pf' });
    const label = element('label', { for: id, class: 'nascosto' }, fightState.words.damage + ' per ' + c.name);
    const by = element('select', { class: 'colpi-da', 'aria-label': 'Chi colpisce ' + c.name });
    whoStrikes(by, c.name, turn);
    // The list is made when it is opened: every card with every name
    // would be the fight's size squared.
    const choices = () => {
      if (by.options.length > 1 || !fightState) return;
      const last = fightState.lastAttacker;
      const names = fightState.combatants.map((k) => k.name).filter((n) => n !== c.name);
      if (last && last !== c.name && !names.includes(last)) names.unshift(last);
      const value = by.value;
      fill(by, [unsaid()].concat(names.map((n) => [n, 'da ' + n])));
      by.value = value;
    };
    for (const ev of ['pointerdown', 'mousedown', 'touchstart', 'focus', 'keydown']) by.addEventListener(ev, choices);
    const go = element('button', { type: 'submit', class: 'colpisci' }, 'Colpi');
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      fightCall('colpi', [c.name, input.value.trim(), by.value]);
    });
    form.append(label, input, by, go);
    return form;
  }

  const unsaid = () => ['', 'da: ' + fightState.words.unknownAttacker.toLowerCase()];

  // Who struck, as a blow's list first shows it: the one on turn, or the
  // last attacker, unless that is the one struck; then not said.
  function whoStrikes(by, name, turn) {
    const likely = turn ? turn.name : fightState.lastAttacker;
    const [value, label] = likely && likely !== name ? [likely, 'da ' + likely] : unsaid();
    if (by.options.length !== 1) {
      fill(by, [[value, label]]);
      return;
    }
    const only = by.options[0];
    if (only.value !== value) only.value = value;
    if (only.textContent !== label) only.textContent = label;
  }

  // The cards drawn, by name, each with what it was drawn from: a card
  // whose combatant and place are the same again is kept, set back as it
  // was drawn (a question or the figures opened on it closed, the hits
  // typed emptied, who struck as the fight has it now).
  let drawn = new Map();
  function drawCards(s, turn) {
    const list = $('combattenti');
    const next = new Map();
    const lis = s.combatants.map((c, i) => {
      const from = JSON.stringify(c) + '\n' + i;
      const kept = drawn.get(c.name);
      let li;
      if (kept && kept.from === from) {
        li = kept.li;
        if (li.opened) {
          for (const open of li.querySelectorAll('.mano, .domanda')) open.remove();
          li.opened = false;
        }
        const form = li.querySelector('.colpi');
        form.querySelector('.colpi-pf').value = '';
        whoStrikes(form.querySelector('.colpi-da'), c.name, turn);
      } else {
        li = card(c, i, turn);
      }
      next.set(c.name, { li, from });
      return li;
    });
    drawn = next;
    const wanted = new Set(lis);
    for (const li of [...list.children]) if (!wanted.has(li)) li.remove();
    let at = list.firstChild;
    for (const li of lis) {
      if (at === li) at = at.nextSibling;
      else list.insertBefore(li, at);
    }
  }

  // Asks on the card before a combatant is taken out of the fight, as
  // "Nuova partita" asks: a tap that slipped costs nothing.
  // A note on a combatant, kept as a reminder: its words, and the rounds
  // it lasts (empty: until it is taken off with its 'togli').
  function askNote(li, c) {
    let form = li.querySelector('.nota-testo');
    if (!form) {
      const n = [...li.parentNode.children].indexOf(li);
      form = element('form', { class: 'nota-testo domanda', 'aria-label': 'Nota per ' + c.name });
      const text = element('input', { id: 'nota-' + n, type: 'text', autocomplete: 'off', maxlength: '200',
        class: 'nota-parole', placeholder: 'Nota' });
      const rounds = element('input', { id: 'nota-rd-' + n, type: 'text', inputmode: 'numeric', autocomplete: 'off',
        class: 'nota-rd', placeholder: 'Rd' });
      const go = element('button', { type: 'submit', class: 'nota-si' }, 'Aggiungi');
      form.addEventListener('submit', (ev) => {
        ev.preventDefault();
        fightCall('nota', [c.name, text.value, rounds.value.trim()]);
      });
      form.append(element('label', { for: 'nota-' + n, class: 'nascosto' }, 'Nota per ' + c.name), text,
        element('label', { for: 'nota-rd-' + n, class: 'nascosto' }, 'Per quanti Rd (vuoto: finché non la togli)'),
        rounds, go);
      li.append(form);
      li.opened = true;
    }
    form.querySelector('.nota-parole').focus();
  }

  function askOut(li, c, opener) {
    let box = li.querySelector('.domanda');
    if (!box) {
      const id = 'togli-testo-' + [...li.parentNode.children].indexOf(li);
      box = element('div', { class: 'domanda', role: 'group', 'aria-labelledby': id });
      box.append(element('p', { id, class: 'etichetta' }, 'Togli ' + c.name + ' dallo scontro?'));
      const keys = element('div', { class: 'azioni' });
      const yes = element('button', { type: 'button', class: 'togli-si' }, 'Togli');
      const no = element('button', { type: 'button', class: 'togli-no' }, 'Annulla');
      yes.addEventListener('click', () => fightCall('togli', [c.name]));
      no.addEventListener('click', () => {
        box.remove();
        opener.focus();
      });
      keys.append(yes, no);
      box.append(keys);
      li.append(box);
      li.opened = true;
    }
    box.querySelector('.togli-si').focus();
  }

  // The figures of a combatant typed by hand: first what to change, one
  // key each (a figure, the states, the hit points, the initiative, or
  // all), as the console asks; then that one under the core's question
  // with the figure now, taken as the core takes it: a new value or a
  // change ("+7", "-3", "=-20"), sent as typed; a field left empty keeps
  // its figure, and so does what was not chosen. The fields are plain
  // text, for the keyboard that has the signs.
  function byHand(li, c, opener) {
    if (li.querySelector('.mano, .cambi')) return;
    const box = element('div', { class: 'cambi domanda', role: 'group', 'aria-label': 'Che cosa cambi di ' + c.name });
    const keys = element('div', { class: 'tipi' });
    const what = c.questions.map((q) => q.split(' (')[0]);
    what.splice(5, 0, fightState.words.states);
    what.push('Tutto', 'Lascia com\'è');
    what.forEach((w, k) => {
      const b = element('button', { type: 'button' }, w);
      b.addEventListener('click', () => {
        box.remove();
        if (k === what.length - 1) opener.focus();
        else figures(li, c, opener, k === what.length - 2 ? -1 : k);
      });
      keys.append(b);
    });
    box.append(element('p', { class: 'etichetta' }, 'Che cosa cambi:'), keys);
    li.append(box);
    li.opened = true;
    keys.firstChild.focus();
  }

  // The fields of what was chosen, the others hidden: the five figures
  // (0-4), the states (5), the hit points (6), the initiative (7), the
  // armour, level and resistance bonus (8-10), or all (-1).
  function figures(li, c, opener, only) {
    const shown = (e, k) => {
      e.hidden = only >= 0 && only !== k;
      return e;
    };
    const form = element('form', { class: 'mano', 'aria-label': 'Figure di ' + c.name });
    const n = li.parentNode.children.length + '-' + [...li.parentNode.children].indexOf(li);
    form.append(shown(element('p', { class: 'regola' }, fightState.words.rule + ' Vuoto: invariata.'), only < 5 ? only : 99));
    const field = (label, k) => {
      const id = 'mano-' + n + '-' + k;
      const d = shown(element('div', { class: k >= 5 || only >= 0 ? 'scheda-figura' : 'figura' }), k < 5 ? k : k + 1);
      const input = element('input', { id, type: 'text', autocomplete: 'off' });
      d.append(element('label', { for: id }, label), input);
      form.append(d);
      return input;
    };
    // The five figures, then (after the states) the hit points and the
    // initiative, each under the core's question with its value now.
    const inputs = c.questions.slice(0, 5).map(field);
    const set = shown(element('fieldset'), 5);
    set.append(element('legend', {}, fightState.words.states));
    const boxes = element('div', { class: 'spunte' });
    const ticks = fightState.stateWords.map((w, k) => {
      const id = 'mano-' + n + '-s' + k;
      const tick = element('input', { id, type: 'checkbox' });
      tick.checked = (c.states & (1 << k)) !== 0;
      const l = element('label', { for: id });
      l.append(tick, w);
      boxes.append(l);
      return tick;
    });
    set.append(boxes);
    form.append(set);
    const sheet = c.questions.slice(5).map((label, k) => field(label, k + 5));
    const keys = element('div', { class: 'azioni' });
    const save = element('button', { type: 'submit', class: 'primario' }, 'Salva');
    const leave = element('button', { type: 'button' }, 'Lascia com\'è');
    keys.append(save, leave);
    form.append(keys);
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      const states = ticks.map((t, k) => (t.checked ? String(k + 1) : '')).join('');
      fightCall('mano', [c.name].concat(inputs.map((i) => i.value.trim()), [states], sheet.map((i) => i.value.trim())));
    });
    leave.addEventListener('click', () => {
      form.remove();
      opener.focus();
    });
    li.append(form);
    li.opened = true;
    [...form.querySelectorAll('input')].find((i) => i.offsetParent).focus();
  }

  // Every combatant's initiative for the round, in the order of action, on
  // one panel under the fight's keys, as the console's screen asks them: a
  // field each with the figure now, Enter going on to the next and, in the
  // last, writing them; a field left empty keeps its figure, "-" none.
  function initiatives() {
    const s = fightState;
    let form = $('iniziative-modulo');
    if (form) {
      form.querySelector('input').focus();
      return;
    }
    if (!s.combatants.length) {
      message($('scontro-messaggi'), ['Nessun combattente nello scontro.']);
      return;
    }
    form = element('form', { id: 'iniziative-modulo', class: 'mano', 'aria-labelledby': 'iniziative-titolo' });
    form.append(element('h3', { id: 'iniziative-titolo' }, 'Iniziative · round ' + s.round),
      element('p', { class: 'regola' }, 'Vuoto: la lasci com\'è · -: nessuna iniziativa.'));
    const fields = s.combatants.map((c, k) => {
      const d = element('div', { class: 'figura' });
      const input = element('input', { id: 'iniziativa-' + k, type: 'text', autocomplete: 'off',
        enterkeyhint: k + 1 < s.combatants.length ? 'next' : 'done' });
      d.append(element('label', { for: input.id }, c.name + ' (ora ' + (c.initiative === null ? 'nessuna' : c.initiative) + ')'), input);
      form.append(d);
      input.addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter' && k + 1 < s.combatants.length) {
          ev.preventDefault();
          fields[k + 1].focus();
        }
      });
      return input;
    });
    const keys = element('div', { class: 'azioni' });
    const leave = element('button', { type: 'button' }, 'Lascia com\'è');
    keys.append(element('button', { type: 'submit', class: 'primario' }, 'Salva'), leave);
    form.append(keys);
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      form.sending = true;
      const reply = fightCall('iniziative', s.combatants.flatMap((c, k) => [c.name, fields[k].value.trim()]));
      form.sending = false;
      // What changed is said above the fight's keys: in view again.
      if (reply.guasto === undefined && !reply.error) {
        form.remove();
        $('iniziative').focus({ preventScroll: true });
        $('scontro-messaggi').scrollIntoView({ block: 'nearest' });
      }
    });
    leave.addEventListener('click', () => {
      form.remove();
      $('iniziative').focus();
    });
    $('pannello-scontro').querySelector('.chiavi').after(form);
    fields[0].focus();
  }

  function drawFight() {
    const s = fightState;
    // The initiatives' panel, asked with the figures before this change,
    // is closed by it; one refused stays as typed.
    const asked = $('iniziative-modulo');
    if (asked && !asked.sending) asked.remove();
    $('scontro-titolo').textContent = s.heading;
    const turn = s.combatants.find((c) => c.onTurn);
    $('consulta-per').textContent = turn ? 'Per ' + turn.name + ':' : 'Consulta:';
    $('ripeti').hidden = !turn || !lastAction.has(turn.name);
    $('bersagli').hidden = true;
    message($('scontro-messaggi'), s.messages, s.error || saveError);
    message($('giornale-messaggi'), [], saveError);
    // A key of a card keeps the focus on the card drawn again: the same
    // key, or the card's first when that one is gone (an item taken off).
    const active = document.activeElement;
    const was = active && active.closest ? active.closest('#combattenti > li') : null;
    // From the figures by hand, back on "Modifica".
    const key = !was ? '' : active.closest('.mano') ? 'modifica' : active.classList.length ? active.classList[0] : '';
    drawCards(s, turn);
    const now = was ? [...$('combattenti').children].find((li) => li.dataset.nome === was.dataset.nome) : null;
    if (now) {
      const again = (key && now.querySelector('.' + key)) || now.querySelector('button');
      if (again) again.focus({ preventScroll: true });
    }
    if (!s.combatants.length) {
      $('combattenti').append(element('li', { class: 'aiuto' },
        'Nessun combattente: aggiungine uno con «Inserisci» qui sotto, o con «Applica gli effetti» sotto un risultato.'));
    }
    $('entra-pf-etichetta').textContent = s.words.hitPoints;
    $('entra-iniziativa-etichetta').textContent = s.words.initiative;
    $('giornale-stato').textContent = 'Giornale: ' + s.journal + (saveError ? '' : ', salvato nel browser.');
    if (!store.lasting) $('giornale-stato').textContent = 'Giornale: ' + s.journal + ', non salvato nel browser.';
    $('risultati').replaceChildren(...s.results.map((r) => {
      const li = element('li');
      li.append(element('strong', {}, r.number + '. ' + r.name));
      if (r.working) li.append(element('p', { class: 'conti' }, r.working));
      for (const d of r.details) li.append(element('p', { class: 'dettaglio' }, d));
      // To whom it was applied, by whom, and what undo took back.
      if (r.applied) li.append(element('p', { class: 'applicati' }, r.applied));
      return li;
    }));
    if (!s.results.length) $('risultati').append(element('li', { class: 'aiuto' }, s.words.noResults));
  }

  // The dialog that applies a result's effects, under the result: each
  // question the core asks, until it says what it applied.
  function applying(box, resultLine, given, auto) {
    const reply = fightCall('applica', [resultLine].concat(auto && auto.blow ? ['b' + auto.blow] : [], given));
    const a = reply.applying;
    // Started from the fight tab, a result with nothing to apply goes back
    // there as well, saying so.
    if (!a && fromFight && reply.guasto === undefined && !reply.error) {
      backToFight(reply.messages);
      return;
    }
    if (!a) {
      box.replaceChildren(element('p', { class: 'errore', role: 'alert' }, reply.error || reply.messages.join(' ')));
      return;
    }
    const go = (word) => applying(box, resultLine, a.answers.concat([word]), auto);
    box.replaceChildren(element('h3', {}, a.title));
    const q = a.question;
    // An action's own target and attacker, not asked: whoever failed is
    // the one who acted.
    if (q && auto) {
      const named = (n) => (q.items.includes(n) ? 'c' + (q.items.indexOf(n) + 1) : 'n' + n);
      const who = auto.kind === 'maldestro' ? auto.attacker : auto.target;
      if (q.kind === 'nome' && !a.answers.length && who) return go(named(who));
      if (q.kind === 'attaccante') return go(q.acting === auto.attacker ? 'a' : q.items.includes(auto.attacker) ? named(auto.attacker) : 'x');
    }
    if (!q && fromFight) {
      backToFight(a.said.concat(reply.messages), reply.error);
      return;
    }
    if (!q) {
      for (const l of a.said) box.append(element('p', { class: 'detto' }, l));
      const view = element('button', { type: 'button', id: 'vai-scontro', class: 'primario' }, 'Vai allo scontro');
      view.addEventListener('click', () => show('scontro'));
      box.append(view);
      return;
    }
    const keys = element('div', { class: 'azioni scelta' });
    if (q.kind === 'tiro') {
      box.append(element('label', { for: 'tiro-effetto' }, q.label));
      const input = element('input', { id: 'tiro-effetto', type: 'text', inputmode: 'numeric', autocomplete: 'off', enterkeyhint: 'go' });
      const use = element('button', { type: 'button', id: 'usa-effetto' }, 'Usa questo tiro');
      const roll = element('button', { type: 'button', id: 'tira-effetto' }, 'Tira per me');
      primaryKey(input, use, roll);
      const typedOrRolled = () => go(input.value.trim() === '' ? 't' : 'm' + input.value.replace(/\s+/g, ''));
      use.addEventListener('click', typedOrRolled);
      roll.addEventListener('click', () => go('t'));
      input.addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter') {
          ev.preventDefault();
          typedOrRolled();
        }
      });
      box.append(input);
      keys.classList.remove('scelta');
      keys.append(use, roll);
    } else {
      const id = 'domanda-effetto';
      const named = q.kind === 'nome' || q.kind === 'attaccante';
      box.append(element('p', { id, class: 'etichetta' }, q.label + (named ? ':' : '')));
      keys.setAttribute('role', 'group');
      keys.setAttribute('aria-labelledby', id);
      // Who attacks: one tap takes the one whose action it is, the last
      // attacker again, or leaves it unsaid, as on the console.
      if (q.kind === 'attaccante') {
        if (q.actingWords) {
          const acting = element('button', { type: 'button', id: 'attaccante-di-turno', class: 'primario' }, q.actingWords);
          acting.addEventListener('click', () => go('a'));
          keys.append(acting);
        }
        if (q.again) {
          const again = element('button', { type: 'button', id: 'ancora-attaccante', class: q.actingWords ? '' : 'primario' }, q.again);
          again.addEventListener('click', () => go('k'));
          keys.append(again);
        }
        const unknown = element('button', { type: 'button', id: 'attaccante-ignoto' }, q.unknown);
        unknown.addEventListener('click', () => go('x'));
        keys.append(unknown);
      }
      q.items.forEach((item, i) => {
        const b = element('button', { type: 'button' }, item);
        b.addEventListener('click', () => go('c' + (i + 1)));
        keys.append(b);
      });
    }
    box.append(keys);
    if (q.kind === 'nome' || q.kind === 'attaccante') {
      box.append(element('label', { for: 'nome-nuovo' }, q.typed));
      const input = element('input', { id: 'nome-nuovo', type: 'text', autocomplete: 'off', enterkeyhint: 'go' });
      const use = element('button', { type: 'button', id: 'usa-nome' }, 'Usa questo nome');
      use.addEventListener('click', () => go('n' + input.value));
      input.addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter') {
          ev.preventDefault();
          go('n' + input.value);
        }
      });
      box.append(input, use);
    }
    if (a.error) box.append(element('p', { class: 'errore', role: 'alert' }, a.error));
    const first = box.querySelector('input, button');
    if (first) first.focus();
    // Every answer of the question in view, on a phone too.
    box.scrollIntoView({ block: 'nearest' });
  }

  // The journal's files kept, back into the core, then the newest game
  // session opened. True once it is open.
  let journalOpen = false;
  let journalClosed = '';
  let storeRead = false;
  function openJournal() {
    if (!storeRead) {
      storeRead = true;
      store.read();
    }
    for (const [name, text] of store.files) {
      if (call('zedul_fight', [now(), 'metti', name, text].join('\n')).guasto !== undefined) return false;
    }
    journalOpen = request('apri').guasto === undefined;
    if (journalOpen) flush();
    return journalOpen;
  }

  // The tabs at the top of the screen, where a tap on one would leave them.
  function tabsInView() {
    const tabs = document.querySelector('.schede');
    if (tabs.getBoundingClientRect().top < 0) tabs.scrollIntoView({ block: 'start' });
  }

  // A consultation started from the fight tab: its own tab opens, as a
  // tap on the tab would open it, with the focus on the tab.
  // An action starts with its own line on top, and the focus where the
  // master types first: the blow's hits, or the roll.
  function consultFromFight(k) {
    fromFight = true;
    show(k);
    if (!act) tabsInView();
    else $('azione').scrollIntoView({ block: 'start' });
    const first = act && ($('critico-colpi').offsetParent ? $('critico-colpi') : $('tiro'));
    (first || $('scheda-' + k)).focus({ preventScroll: true });
  }

  const unmark = () => document.querySelectorAll('.abituale').forEach((e) => e.classList.remove('abituale'));
  const onTurn = () => fightState && fightState.combatants.find((c) => c.onTurn);
  const named = (name) => fightState.combatants.find((c) => c.name === name);

  // A key of a consultation on the fight tab, for the one on turn: whom it
  // acts on first, one key each (the last one first, for a repeat), but
  // when its usual answers had no one; then the consultation, with what is
  // known answered. With no one on turn, the consultation alone.
  function startAction(k, again, actor) {
    const turn = actor ? named(actor) : onTurn();
    if (!turn) return consultFromFight(k);
    const last = again && lastAction.get(turn.name);
    const u = last || usualFor(turn, k);
    const go = (target) => {
      $('bersagli').hidden = true;
      openAction(k, turn.name, target, u);
    };
    if (u && !u.targeted) return go('');
    const names = fightState.combatants.map((c) => c.name);
    if (last) names.sort((x, y) => (y === last.target) - (x === last.target));
    $('bersagli-per').textContent = 'Su chi agisce ' + turn.name + ':';
    const keys = names.concat(['']).map((n) => {
      const b = element('button', { type: 'button' }, n || 'Nessuno');
      b.addEventListener('click', () => go(n));
      return b;
    });
    // One key makes another the one who acts: its own usual answers then.
    const others = fightState.combatants.filter((c) => c.name !== turn.name);
    if (others.length) {
      const other = element('button', { type: 'button', class: 'agisce-altro' }, 'Agisce un altro');
      other.addEventListener('click', () => {
        $('bersagli-per').textContent = 'Chi agisce:';
        $('bersagli-tipi').replaceChildren(...others.map((c) => {
          const b = element('button', { type: 'button' }, c.name);
          b.addEventListener('click', () => startAction(k, false, c.name));
          return b;
        }));
        $('bersagli-tipi').firstChild.focus();
      });
      keys.push(other);
    }
    $('bersagli-tipi').replaceChildren(...keys);
    $('bersagli').hidden = false;
    $('bersagli-tipi').firstChild.focus();
  }

  // The usual answers of the one on turn that a consultation takes: the
  // last learnt of the programs that ask its choices, as its line's words
  // (those not known undefined); none when it has none.
  function usualFor(c, k) {
    for (const u of c.usual.slice().reverse()) {
      const w = fromUsual(k, u.program, u.answers);
      if (w) return { program: u.program, targeted: u.targeted, w: w[0], follow: w[1] };
    }
    return null;
  }

  // A program's answers in the order it asks them, as the console's
  // programs keep them, and the same as the line of a consultation: a
  // selector and a cap by their place in the list, a modifier as typed.
  const selector = (t, n) => (menu.failures[t - 1].selectors[n - 1] || {}).code;
  function fromUsual(k, p, a) {
    if (k === 'critico' && p === 'kelto' && a[0] === 1) return [[k, a[1]]];
    if (k === 'critico' && (p === 'varno' || p === 'drumo')) return [[k, a[0]]];
    const t = { kelto: a[0] === 2 || a[0] === 3 ? a[0] - 1 : 0, wendo: 3, pelum: a[0] === 3 ? 4 : 0 }[p];
    if (k === 'maldestro' && t) return [[k, t, selector(t, a[p === 'wendo' ? 0 : 1])]];
    if (k === 'incantesimo' && p === 'pelum' && (a[0] === 1 || a[0] === 2)) {
      const caps = menu.families[a[0] - 1].caps;
      const at = caps.length ? 2 : 1;
      return [[k, a[0], (caps[a[1] - 1] || {}).code, undefined, a[at] === undefined ? a[at] : 'm' + a[at]], a[at + 1]];
    }
    if (k === 'resistenza' && (p === 'resistenza' || (p === 'pelum' && a[0] === 4))) return [[k, a[p === 'pelum' ? 1 : 0]]];
    if (k === 'manovra' && p === 'tasko' && a.length) return [[k, 'm' + a[0]]];
    if (k === 'dadi' && p === 'zolti') return [[k, a[0]]];
    return null;
  }

  // The line's words of a consultation as the answers of its program; a
  // critical keeps the program it was known by (kelto, varno or drumo).
  function toUsual(k, w, follow, was) {
    const amount = (m) => Number(m.slice(1) || 0);
    const place = (list, code) => (list.length ? [list.findIndex((x) => String(x.code) === String(code)) + 1] : []);
    const t = Number(w[1]);
    switch (k) {
      case 'critico': return was === 'varno' || was === 'drumo' ? [was, t] : ['kelto', 1, t];
      case 'maldestro': {
        const s = place(menu.failures[t - 1].selectors, w[2]);
        return t < 3 ? ['kelto', t + 1, ...s] : t === 3 ? ['wendo', ...s] : ['pelum', 3, ...s];
      }
      case 'incantesimo':
        return ['pelum', t, ...place(menu.families[t - 1].caps, w[2]), amount(w[4])].concat(follow ? [follow] : []);
      case 'resistenza': return ['resistenza', t];
      case 'manovra': return ['tasko', amount(w[1])];
      default: return ['zolti', t];
    }
  }

  // The consultation of an action on show, its choices set from what is
  // known (marked) and the target's figures: its armour for a spell, its
  // level and bonus for a resistance roll.
  function openAction(k, attacker, target, u) {
    setUpRest();
    act = { attacker, target, program: u && u.program, follow: u && u.follow };
    unmark();
    const w = (u && u.w.slice()) || [k];
    const t = named(target);
    // The target's own figures, never those of the last one struck (a
    // repeat on another): known, or none chosen yet (a bonus blank, 0).
    const figure = (i, p, v, id) => {
      if (t && t.profile[p] !== null) {
        w[i] = v + t.profile[p];
        return;
      }
      w[i] = undefined;
      const e = $(id);
      if (e.tagName === 'SELECT') e.selectedIndex = -1;
      else e.value = '';
    };
    if (k === 'incantesimo') figure(3, 0, '', 'incantesimo-armatura');
    if (k === 'resistenza') {
      figure(2, 1, '', 'resistenza-vittima');
      figure(3, 2, 'm', 'resistenza-bonus');
    }
    if (k === 'critico' && !(u && u.again)) w[2] = '';
    const ids = { critico: ['critico-tipo', 'gravita'], maldestro: ['maldestro-tabella', 'maldestro-codice'],
      incantesimo: ['famiglia', 'incantesimo-limite', 'incantesimo-armatura', 'incantesimo-modificatore'],
      manovra: ['manovra-modificatore'], resistenza: ['resistenza-incantesimo', 'resistenza-vittima', 'resistenza-bonus'],
      dadi: ['dadi'] }[k];
    ids.forEach((id, i) => {
      const v = w[i + 1];
      if (v === undefined) return;
      const e = $(id);
      if (!e) {
        // Keys: the one of that value checked, or none.
        for (const r of document.querySelectorAll('input[name="' + id + '"]')) r.checked = r.value === String(v);
        if (id !== 'gravita' || v !== '') document.querySelector('input[name="' + id + '"][value="' + v + '"] + label')?.classList.add('abituale');
        dependentChoices();
      } else if (e.tagName === 'SELECT' ? [...e.options].some((o) => o.value === String(v)) : true) {
        e.value = e.tagName === 'SELECT' ? String(v) : String(v).slice(1);
        e.classList.add('abituale');
        if (i === 0) dependentChoices();
      }
    });
    $('critico-colpi').value = '';
    consultFromFight(k);
  }

  // What an action taught, once its result is kept: the usual answers of
  // the one who acted for its program, its target's figures that the
  // consultation took; each written only when it is new. The action is
  // kept as its last, for its repeat.
  function learn() {
    const w = choices();
    const follow = Number((answers.find((x) => /^c\d+$/.test(x)) || 'c0').slice(1));
    const u = toUsual(kind, w, follow, act.program);
    const told = new Map();
    const put = (name, i, v) => {
      if (!told.has(name)) told.set(name, ['', '', '', '']);
      told.get(name)[i] = String(v);
    };
    const by = named(act.attacker);
    const had = by && by.usual.find((x) => x.program === u[0]);
    const targeted = act.target !== '';
    if (by && u.slice(1).every(Number.isInteger) &&
        !(had && had.targeted === targeted && had.answers.join() === u.slice(1).join())) {
      put(act.attacker, 3, [u[0], Number(targeted)].concat(u.slice(1)).join(' '));
    }
    const t = named(act.target);
    const figure = (i, v) => {
      if (t && Number.isInteger(v) && t.profile[i] !== v) put(act.target, i, v);
    };
    if (kind === 'incantesimo') figure(0, Number(w[3]));
    if (kind === 'resistenza') {
      figure(1, Number(w[2]));
      figure(2, Number(w[3].slice(1) || 0));
    }
    for (const [name, f] of told) fightCall('impara', [name].concat(f));
    lastAction.set(act.attacker, { kind, w, follow, target: act.target, targeted, program: u[0], again: true });
  }

  // The fight tab again, after a consultation started from it: what was
  // applied, when lines are given, first among its messages, and the
  // focus on "Tocca al seguente".
  function backToFight(lines, error) {
    fromFight = false;
    act = null;
    show('scontro');
    if (lines) message($('scontro-messaggi'), lines, error || saveError);
    tabsInView();
    $('turno').focus({ preventScroll: true });
  }

  // The keys of the fight and the journal.
  function setUpFight() {
    // A key for each consultation, with the words of its tab.
    $('consulta-tipi').replaceChildren(...kinds.map((k) => {
      const b = element('button', { type: 'button', id: 'consulta-' + k }, $('scheda-' + k).textContent);
      b.addEventListener('click', () => startAction(k));
      return b;
    }), element('button', { type: 'button', id: 'ripeti', hidden: '' }, 'Ripeti l\'azione'));
    $('ripeti').addEventListener('click', () => startAction(lastAction.get(onTurn().name).kind, true));
    $('di-nuovo').addEventListener('click', () => {
      // Every choice asked again, none taken from before.
      for (const e of $('pannello-' + kind).querySelectorAll('select')) e.selectedIndex = 0;
      for (const e of $('pannello-' + kind).querySelectorAll('input')) {
        if (e.type === 'text' && e.id !== 'critico-colpi') e.value = '';
        if (e.type === 'radio') e.checked = kind !== 'critico' && e.id.endsWith('-0');
      }
      act.follow = 0;
      unmark();
      dependentChoices();
      show(kind);
    });
    $('nessun-critico').addEventListener('click', () => {
      learn();
      const hits = $('critico-colpi').value.trim();
      const reply = hits ? fightCall('colpi', [act.target, hits, act.attacker]) : {};
      if (reply.guasto === undefined) backToFight(reply.messages, reply.error);
    });
    $('round').addEventListener('click', () => fightCall('round'));
    $('turno').addEventListener('click', () => fightCall('turno'));
    $('iniziative').addEventListener('click', initiatives);
    // A combatant entered, or its hit points and initiative set; the
    // fields are emptied once the core took them, ready for the next.
    $('entra-modulo').addEventListener('submit', (ev) => {
      ev.preventDefault();
      const fields = ['entra-nome', 'entra-pf', 'entra-iniziativa', 'entra-armatura', 'entra-livello', 'entra-bonus'].map($);
      const reply = fightCall('entra', fields.map((f, k) => (k ? f.value.trim() : f.value)));
      if (reply.guasto === undefined && !reply.error) {
        for (const f of fields) f.value = '';
        fields[0].focus({ preventScroll: true });
      }
    });
    // Enter in the name or the hit points goes on to the next field, as
    // the keyboard's "next" key says; in the initiative it enters.
    for (const [from, to] of [['entra-nome', 'entra-pf'], ['entra-pf', 'entra-iniziativa']]) {
      $(from).addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter') {
          ev.preventDefault();
          $(to).focus();
        }
      });
    }
    $('annulla').addEventListener('click', () => fightCall('annulla'));
    $('nuova').addEventListener('click', () => {
      $('nuova-domanda').hidden = false;
      $('nuova-si').focus();
    });
    $('nuova-no').addEventListener('click', () => {
      $('nuova-domanda').hidden = true;
      $('nuova').focus();
    });
    $('nuova-si').addEventListener('click', () => {
      $('nuova-domanda').hidden = true;
      fightCall('nuova');
    });
    $('esporta').addEventListener('click', () => {
      // The file as the core last gave it, which the page keeps as well:
      // no request, so no memory for the core to find.
      openJournalOnce();
      flush();
      const name = journalOpen && fightState ? fightState.journal : '';
      const file = name && store.files.has(name) ? { name, text: store.files.get(name) } : store.newest();
      if (!file) {
        message($('giornale-messaggi'), [], journalClosed || 'Nessun giornale da esportare.');
        return;
      }
      const a = element('a', { href: URL.createObjectURL(new Blob([file.text], { type: 'text/plain;charset=utf-8' })), download: file.name });
      document.body.append(a);
      a.click();
      a.remove();
      message($('giornale-messaggi'), ['Esportato ' + file.name + '.']);
    });
    $('apri-file').addEventListener('change', async (ev) => {
      const file = ev.target.files[0];
      if (!file) return;
      let text;
      try {
        text = await file.text();
      } catch (e) {
        message($('giornale-messaggi'), [], 'Il file non si legge (' + e.name + '): nulla è cambiato.');
        return;
      } finally {
        ev.target.value = '';
      }
      const reply = fightCall('importa', [text]);
      if (reply.guasto === undefined) {
        message($('giornale-messaggi'), fightState.messages, saveError);
      } else {
        await remaking;
        message($('giornale-messaggi'), [], 'Il file non è stato aperto. ' + reply.guasto);
      }
    });
  }

  // The key that Enter stands for is drawn as the main one: "Usa questo
  // tiro" once a number is in the field, "Tira per me" while it is empty.
  // Gives the function that draws them again after a change by code.
  function primaryKey(input, use, roll) {
    const mark = () => {
      const typedIn = input.value.trim() !== '';
      use.classList.toggle('primario', typedIn);
      roll.classList.toggle('primario', !typedIn);
    };
    input.addEventListener('input', mark);
    mark();
    return mark;
  }

  // The question of a roll: the master's number, or the program's roll.
  function rollQuestion(ask, error) {
    const box = element('div', { class: 'domanda' });
    if (ask.typed) {
      box.append(element('label', { for: 'tiro' }, ask.label));
      const row = element('div', { class: 'numero' });
      const input = element('input', { id: 'tiro', type: 'text', inputmode: 'numeric', autocomplete: 'off',
        enterkeyhint: 'go', 'aria-describedby': 'tiro-aiuto' });
      const sign = element('button', { type: 'button', class: 'segno', 'aria-label': 'Cambia il segno del tiro' }, '±');
      const use = element('button', { type: 'button', id: 'usa' }, 'Usa questo tiro');
      const roll = element('button', { type: 'button', id: 'tira' }, 'Tira per me');
      const mark = primaryKey(input, use, roll);
      sign.addEventListener('click', () => {
        input.value = input.value.startsWith('-') ? input.value.slice(1) : '-' + input.value;
        mark();
        input.focus();
      });
      row.append(input, sign);
      box.append(row, element('p', { id: 'tiro-aiuto', class: 'aiuto' },
        (ask.lo <= -32768 && ask.hi >= 32767 ? 'Un numero intero' : 'Da ' + ask.lo + ' a ' + ask.hi) +
        '. Vuoto e Invio: tira il programma.'));
      const actions = element('div', { class: 'azioni' });
      const typedOrRolled = () => (input.value.trim() === '' ? answer('t', false) : answer('m' + input.value.replace(/\s+/g, ''), true));
      use.addEventListener('click', typedOrRolled);
      roll.addEventListener('click', () => answer('t', false));
      input.addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter') {
          ev.preventDefault();
          typedOrRolled();
        }
      });
      actions.append(use, roll);
      box.append(actions);
      if (error) box.append(element('p', { class: 'errore', role: 'alert' }, error));
      // An action's roll takes the focus, but from the blow's hits.
      if (typedLast || act) {
        setTimeout(() => {
          if (typedLast || document.activeElement.id !== 'critico-colpi') input.focus({ preventScroll: !typedLast });
          // The roll's keys in view under the field.
          if (act) actions.scrollIntoView({ block: 'nearest' });
        }, 0);
      }
    } else {
      const roll = element('button', { type: 'button', id: 'tira', class: 'primario' }, 'Tira');
      roll.addEventListener('click', () => answer('t', false));
      box.append(roll);
    }
    return box;
  }

  function choiceQuestion(ask) {
    const box = element('div', { class: 'domanda', role: 'group', 'aria-labelledby': 'scelta-domanda' });
    box.append(element('p', { id: 'scelta-domanda', class: 'etichetta' }, ask.label));
    const list = element('div', { class: 'azioni scelta' });
    ask.items.forEach((item, i) => {
      const b = element('button', { type: 'button' }, item);
      b.addEventListener('click', () => answer('c' + (i + 1), false));
      list.append(b);
    });
    box.append(list);
    return box;
  }

  function draw(reply) {
    const out = $('risultato');
    out.replaceChildren();
    // A failure's own header says the table's name already: once is enough.
    const first = reply.parts[0];
    const named = first && first.header && first.title.replace(/:$/, '') === reply.name;
    if (reply.name && !named) out.append(element('h2', {}, reply.name));
    reply.parts.forEach((part, i) => {
      const s = element('section', { class: 'parte' });
      if (i > 0 || part.title !== reply.name) s.append(element('h3', {}, part.title));
      if (part.working) s.append(element('p', { class: 'conti' }, part.working));
      for (const line of part.lines) s.append(element('p', { class: 'riga' }, line));
      for (const line of part.effects) s.append(element('p', { class: 'effetti' }, line));
      out.append(s);
    });
    if (reply.under.length) {
      const list = element('ul', { class: 'sotto' });
      for (const line of reply.under) list.append(element('li', {}, line));
      out.append(list);
    }
    if (reply.ask) {
      out.append(reply.ask.roll ? rollQuestion(reply.ask, reply.error) : choiceQuestion(reply.ask));
    } else if (reply.error) {
      out.append(element('p', { class: 'errore', role: 'alert' }, reply.error));
    } else {
      // The same choices again: a roll to type, or the program's at once.
      const actions = element('div', { class: 'azioni' });
      const again = element('button', { type: 'button', id: 'ancora' }, 'Scrivi un altro tiro');
      again.addEventListener('click', restart);
      const reroll = element('button', { type: 'button', id: 'ritira', class: 'primario' }, 'Tira ancora per me');
      reroll.addEventListener('click', () => {
        answers = [];
        answer('t', false);
      });
      actions.append(again, reroll);
      out.append(actions);
      if (applicable.includes(kind) && reply.parts.length) {
        const box = element('div', { class: 'applica' });
        const who = act && (kind === 'maldestro' ? act.attacker : act.target);
        const apply = element('button', { type: 'button', id: 'applica', class: who ? 'primario' : '' },
          'Applica gli effetti' + (who ? ' su ' + who : ''));
        const resultLine = line;
        const action = act;
        apply.addEventListener('click', () => applying(box, resultLine, [], action && Object.assign({ kind,
          blow: kind === 'critico' ? $('critico-colpi').value.replace(/\s+/g, '') : '' }, action)));
        box.append(apply);
        out.append(box);
      }
      // Back to the fight with nothing applied: after a roll that has no
      // effects, or one the master leaves as it is.
      if (fromFight) {
        const back = element('button', { type: 'button', id: 'torna-scontro' }, 'Torna allo scontro');
        back.addEventListener('click', () => backToFight());
        out.append(back);
      }
    }
  }

  // The core's module, compiled as the page was read (load.js), made an
  // instance for emscripten's glue: no file is fetched.
  function makeCore() {
    return ZedulCore({
      instantiateWasm(imports, receive) {
        zedulWasm.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => receive(instance));
        return {};
      },
    });
  }

  // The core made again after a failure, the journal's files put back into
  // it and the game session opened again. If they make it fail once more,
  // the journal stays closed: the consultations go on, export gives the
  // kept file as it is, and nothing kept is written over.
  async function remake(said) {
    journalOpen = false;
    core = await makeCore();
    if (journalTried && !openJournal()) {
      core = await makeCore();
      journalClosed = 'Il giornale tenuto nel browser non si apre su questa pagina: le consultazioni funzionano, ' +
        'ma i loro risultati non sono tenuti. «Esporta il giornale» lo scarica com\'è, per aprirlo nei programmi ' +
        'del computer; nulla di quello che è tenuto è cambiato.';
      said = journalClosed;
      $('giornale-stato').textContent = '';
      // A result waiting for the journal stays in the browser's storage,
      // for a page that can open the journal: it is not in the journal.
      if (lastNote && waiting.all().length) lastNote.textContent = 'Non tenuto nel giornale. ' + journalClosed;
    }
    remaking = null;
    message($('scontro-messaggi'), [], said);
    message($('giornale-messaggi'), [], said);
  }

  // The first tab is on show from the start, its question drawn at once;
  // once that is on the screen and the page has nothing else to do (a tap
  // of the master's comes first), the rest is set up and the page, served
  // from a web host, keeps itself for use with no network. data-pronto,
  // set when all is done, holds the time the page was first ready for the
  // master.
  makeCore().then((module) => {
    core = module;
    menu = call('zedul_menu');
    setUp();
    $('attesa').hidden = true;
    restart();
    const ready = performance.now();
    const idle = window.requestIdleCallback ? (f) => requestIdleCallback(f, { timeout: 1000 }) : (f) => setTimeout(f, 100);
    requestAnimationFrame(() => idle(() => {
      setUpRest();
      if ('serviceWorker' in navigator && location.protocol.startsWith('http') && document.querySelector('link[rel="manifest"]')) {
        navigator.serviceWorker.register('sw.js');
      }
      document.documentElement.dataset.pronto = String(ready);
    }));
  });
})();
