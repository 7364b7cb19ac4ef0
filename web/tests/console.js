// The console programs of the plain build, run with piped answers as a
// master's script would run them, and the last result box they printed,
// read back into its parts: the title in each rule, the text lines inside,
// and the lines under the box that say whose each roll was; and the last
// result of the journal they kept, as its entry's lines have it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { binDir } from './browser.js';

// The text of a box line without its edges and the centring blanks.
const inside = (line) => line.slice(1, -1).trim();
// A rule with a name in it, "┌──── name ────┐" or "├─── name ───┤": the name.
const ruleName = (line) => line.replace(/^[┌├][─ ]*/, '').replace(/[─ ]*[┐┤]$/, '');

// The lines of the last result entry of a journal file: after its
// heading ("=== n.2 · kelto · … · risultato · 5 righe · 1a2b3c4d ==="),
// as many lines as it counts.
export function lastResult(text) {
  const lines = text.split('\n');
  const at = lines.findLastIndex((l) => / · risultato · \d+ righ[ae] · [0-9a-f]+ ===$/.test(l));
  if (at < 0) throw new Error('nessun risultato nel giornale:\n' + text);
  const count = Number(/ · (\d+) righ[ae] · /.exec(lines[at])[1]);
  return lines.slice(at + 1, at + 1 + count);
}

// A console program of the plain build with the master's answers piped
// to it, one a line, in order, and its journal in the state folder given
// (never the user's): what it wrote.
export function runProgram(program, answers, stateHome) {
  return execFileSync(path.join(binDir, program), {
    input: answers.join('\n') + '\n',
    encoding: 'utf8',
    timeout: 10000,
    env: { ...process.env, XDG_STATE_HOME: stateHome },
  });
}

// Each run keeps its journal in a state folder of its own, removed after.
export function consoleResult(program, answers) {
  const stateHome = fs.mkdtempSync(path.join(os.tmpdir(), 'zedul-stato-'));
  let out;
  let kept;
  try {
    out = runProgram(program, answers, stateHome);
    const folder = path.join(stateHome, 'zedul');
    const [journal] = fs.readdirSync(folder).filter((f) => f.endsWith('.txt'));
    kept = lastResult(fs.readFileSync(path.join(folder, journal), 'utf8'));
  } finally {
    fs.rmSync(stateHome, { recursive: true, force: true });
  }
  const lines = out.split('\n');
  const top = lines.findLastIndex((l) => l.startsWith('┌'));
  const bottom = lines.findIndex((l, i) => i > top && l.startsWith('└'));
  if (top < 0 || bottom < 0) throw new Error(program + ' non ha mostrato un riquadro:\n' + out);
  const parts = [];
  for (const line of lines.slice(top, bottom)) {
    if (line.startsWith('┌') || line.startsWith('├')) {
      parts.push({ title: ruleName(line), lines: [] });
    } else if (inside(line) !== '') {
      parts.at(-1).lines.push(inside(line));
    }
  }
  const under = [];
  for (const line of lines.slice(bottom + 1)) {
    if (line.includes('-■[')) break;
    if (line.trim() !== '') under.push(line.trim());
  }
  return { parts, under, kept };
}
