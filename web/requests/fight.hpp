// The fight and the journal of the page, made by the same library as the
// console programs (fight/ and its rows). The journal lives in a folder in
// memory; the page gives it the files it kept in the browser's storage
// before it opens the game session, and after every change it saves the
// files that the reply says have changed, before it shows them as kept.
//
// A request is lines: the first is the time now ("2026-12-22 18:40:12"),
// the second the command, the others its arguments.
//   metti / NAME / TEXT       a kept file into the folder, before "apri"
//   apri                      opens the newest game session of the folder
//   stato                     the fight, the results and the journal as they are
//   risultato / LINE          a finished consultation kept in the journal
//   applica / LINE / [bPF] / ANSWER…
//                             applies a consultation's effects, with the
//                             hits of the same action's blow if given; each answer
//                             is "cN" (the Nth of a choice), "nNAME" (a new
//                             name), "mTEXT", "t" or "pV:D" (a roll, as the
//                             consultations take it); to who attacks also
//                             "a" (the one on turn), "k" (the last attacker
//                             again) or "x" (not known); the reply asks the
//                             next question, or says what was applied
//   round                     the next round
//   turno                     the turn to the next in the order of action;
//                             after the last, the next round
//   entra / NAME / PF / INIZ / ARM / LIV / BONUS
//                             enters a combatant, or sets its hit points,
//                             initiative, armour, level and resistance bonus
//                             (blank: unchanged; PF 0 unknown, the others
//                             "-" none)
//   impara / NAME / ARM / LIV / BONUS / USUAL
//                             what an action taught of a combatant still in
//                             the fight: its figures, as entra takes them,
//                             and a program's usual answers, "kelto 1 1 2"
//                             (the program, 1 with a target or 0, the answers)
//   colpi / NAME / PF / BY    the hits of an ordinary blow, by BY (blank:
//                             not said)
//   leva / NAME / ITEM        takes an item off a combatant (a state, dying,
//                             a timed penalty, a reminder), by its words
//   mano / NAME / PF / PFRD / STORD / PENALITA / MUORE / STATI / PUNTI / INIZ
//                             a combatant's figures by hand (STATI: the
//                             states' numbers, 1 to 8, blank for none;
//                             PUNTI and INIZ as entra takes them), then
//                             ARM / LIV / BONUS as entra takes them
//   togli / NAME              takes a combatant out of the fight
//   annulla                   takes back the last change
//   nuova                     a new game session
//   esporta                   the game session's journal, as its file
//   importa / TEXT            a journal file opened on the page, as the
//                             newest game session
#pragma once

#include <string>
#include <string_view>

namespace zedul::web {

// A request of the page, carried out; its reply as JSON.
std::string fight(std::string_view request);

}  // namespace zedul::web
