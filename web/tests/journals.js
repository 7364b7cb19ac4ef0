// Journals written as the console programs write them, for the tests that
// open them on the page: each entry under its heading, with its number,
// program, time, kind, count of lines and the CRC-32 of the heading and
// the lines.

// The CRC-32 of zlib and PNG.
const table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export class Journal {
  constructor(program = 'kelto', time = '2026-12-20 20:00:00', start = 'Partita iniziata il 20/12/2026 alle 20:00.') {
    this.program = program;
    this.time = time;
    this.number = 0;
    this.parts = [];
    this.entry('inizio', [start]);
  }

  // An entry of a kind ("risultato", "effetti", "round"...) with its lines.
  entry(kind, lines) {
    this.number += 1;
    const head = `=== n.${this.number} · ${this.program} · ${this.time} · ${kind} · ${lines.length} ${lines.length === 1 ? 'riga' : 'righe'}`;
    const crc = crc32(Buffer.from([head, ...lines].map((l) => l + '\n').join(''), 'utf8'));
    this.parts.push(`${head} · ${crc.toString(16).padStart(8, '0')} ===\n${lines.map((l) => l + '\n').join('')}\n`);
    return this;
  }

  // A critical's result, as the list shows it.
  result(roll = 70) {
    return this.entry('risultato', ["Critico da impatto 'C'", `Tiro ${roll} +0 = ${roll} (66-79)`,
      "  +12 Pf · -40 all'attività · stordito 2 Rd"]);
  }

  // Hits and stun for a combatant, new or in the fight.
  effects(name, hits = 12, stun = 2) {
    return this.entry('effetti', [`bersaglio: "${name}"`, `colpi: ${hits}`, `stordito: ${stun} Rd`]);
  }

  round() {
    this.rounds = (this.rounds || 1) + 1;
    return this.entry('round', [`round: ${this.rounds}`]);
  }

  text() {
    return this.parts.join('');
  }
}

// A long fight: that many combatants, each hit once, then that many rounds.
export function longFight(combatants, rounds) {
  const j = new Journal();
  for (let i = 1; i <= combatants; i++) j.effects('Combattente ' + i);
  for (let r = 0; r < rounds; r++) j.round();
  return j;
}
