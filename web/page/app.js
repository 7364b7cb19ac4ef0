// The page over the compiled core. Every choice it offers and every word
// of a result come from the core (web/consult.cpp): this script builds the
// line of a consultation from the controls, keeps the answers the core
// gave back, and shows the reply.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const kinds = ['critico', 'maldestro', 'incantesimo', 'manovra', 'resistenza', 'dadi'];
  let core = null;
  let menu = null;
  let kind = 'critico';
  let answers = [];
  let typedLast = false;

  // Calls a function of the core with one string, or none, and reads its JSON.
  function call(name, arg) {
    const types = arg === undefined ? [] : ['string'];
    const args = arg === undefined ? [] : [arg];
    return JSON.parse(core.ccall(name, 'string', types, args));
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

  function setUp() {
    fill($('critico-tipo'), menu.criticals.map((name, i) => [i + 1, name]));
    keys($('critico-gravita'), 'gravita', menu.severities.map((s) => [s.code, s.letter]), menu.severities[0].code);
    fill($('maldestro-tabella'), menu.failures.map((t, i) => [i + 1, t.name]));
    keys($('incantesimo-famiglia'), 'famiglia', menu.families.map((f, i) => [i + 1, f.name]), 1);
    fill($('incantesimo-armatura'), menu.armours.map((name, i) => [i + 1, (i + 1) + ': ' + name]));
    fill($('resistenza-incantesimo'), menu.levels.map((l) => [l, String(l)]));
    fill($('resistenza-vittima'), menu.levels.map((l) => [l, String(l)]));
    keys($('dadi-tipo'), 'dadi', menu.dice.map((name, i) => [i + 1, name]), 1);
    dependentChoices();
    for (const form of document.querySelectorAll('.pannello')) {
      // A typed field starts again at every key ('input'): its 'change',
      // when it loses the focus, would only wipe a roll begun below it.
      form.addEventListener('change', (ev) => {
        if (ev.target.type === 'text') return;
        if (ev.target.id === 'maldestro-tabella' || ev.target.name === 'famiglia') dependentChoices();
        restart();
      });
      form.addEventListener('input', (ev) => {
        if (ev.target.tagName === 'INPUT' && ev.target.type === 'text') restart();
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
    for (const k of kinds) {
      $('scheda-' + k).addEventListener('click', () => show(k));
    }
  }

  function show(k) {
    kind = k;
    for (const other of kinds) {
      $('scheda-' + other).setAttribute('aria-selected', String(other === k));
      $('pannello-' + other).hidden = other !== k;
    }
    restart();
  }

  // A new consultation with the choices on show: no answers yet. The
  // focus stays where the master is typing.
  function restart() {
    typedLast = false;
    answers = [];
    consult();
  }

  function answer(word, byTyping) {
    typedLast = byTyping;
    answers.push(word);
    consult();
  }

  function consult() {
    const reply = call('zedul_consult', choices().concat(answers).join(' '));
    answers = reply.answers;
    draw(reply);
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
      sign.addEventListener('click', () => {
        input.value = input.value.startsWith('-') ? input.value.slice(1) : '-' + input.value;
        input.focus();
      });
      row.append(input, sign);
      box.append(row, element('p', { id: 'tiro-aiuto', class: 'aiuto' },
        'Da ' + ask.lo + ' a ' + ask.hi + '. Vuoto e Invio: tira il programma.'));
      const actions = element('div', { class: 'azioni' });
      const use = element('button', { type: 'button', id: 'usa' }, 'Usa questo tiro');
      const roll = element('button', { type: 'button', id: 'tira', class: 'primario' }, 'Tira per me');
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
      if (typedLast) setTimeout(() => input.focus(), 0);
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
    if (reply.name) out.append(element('h2', {}, reply.name));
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
      const again = element('button', { type: 'button', id: 'ancora' }, 'Nuovo tiro');
      again.addEventListener('click', restart);
      const reroll = element('button', { type: 'button', id: 'ritira', class: 'primario' }, 'Tira di nuovo');
      reroll.addEventListener('click', () => {
        answers = [];
        answer('t', false);
      });
      actions.append(again, reroll);
      out.append(actions);
    }
  }

  // The core is the module of the page itself: no file is fetched.
  ZedulCore().then((module) => {
    core = module;
    menu = call('zedul_menu');
    setUp();
    $('attesa').hidden = true;
    show('critico');
    document.documentElement.dataset.pronto = String(performance.now());
  });

  // Served from a web host, the page keeps itself for use with no network.
  if ('serviceWorker' in navigator && location.protocol.startsWith('http') && document.querySelector('link[rel="manifest"]')) {
    navigator.serviceWorker.register('sw.js');
  }
})();
