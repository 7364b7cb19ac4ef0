// The page's fight binding compiled for this machine: request lines in,
// the reply's JSON out, with no browser and no console. Each case starts
// a game session of its own and sends its requests in turn; every reply
// must be JSON the page can read, holding the words named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fight/journal/journal.hpp"
#include "json_reader.hpp"
#include "web/requests/fight.hpp"

namespace zedul {
namespace {

using testing::JsonReader;
using testing::JsonValue;

// A request of the page at a fixed time: its command and arguments, one a line.
std::string request(const std::string& lines) { return web::fight("2026-12-22 18:40:12\n" + lines); }

JsonValue read_reply(const std::string& reply)
{
    const auto value = JsonReader::read(reply);
    EXPECT_TRUE(value) << "no JSON: " << reply;
    return value.value_or(JsonValue{});
}

// The member of a reply by its name; a reply without it fails the test,
// and gives an empty value.
const JsonValue& at(const JsonValue& v, std::string_view name)
{
    static const JsonValue none;
    const JsonValue* m = v.get(name);
    EXPECT_NE(m, nullptr) << "no \"" << name << "\"";
    return m ? *m : none;
}

// A game session of its own: what the cases before left is not in it.
void new_session() { ASSERT_EQ(at(read_reply(request("nuova")), "combatants").items.size(), 0u); }

struct Step {
    std::string request;
    std::vector<std::string> holds;
};

struct FightCase {
    const char* name;
    std::vector<Step> steps;
};

class FightRequests : public ::testing::TestWithParam<FightCase> {};

TEST_P(FightRequests, RepliesWithItsWords)
{
    new_session();
    for (const Step& step : GetParam().steps) {
        const std::string reply = request(step.request);
        read_reply(reply);
        for (const std::string& words : step.holds) {
            EXPECT_NE(reply.find(words), std::string::npos) << step.request << "\n: " << words << "\n in " << reply;
        }
    }
}

const std::string impact = "applica\ncritico 1 3 m70";  // +12 Pf, stunned 2 rounds, -40
const std::string slash = "applica\ncritico 2 3 m90";   // dead; by 25% the attacker's weapon sticks
const std::string thorg = R"("name":"Thorg","hits":12,"perRound":0,"stun":2,"penalty":-40)";
// The question of who attacks, with no one to offer and no one to keep.
const std::string who_attacks = R"("question":{"kind":"attaccante","label":"Chi attacca","items":[],)"
                                R"("typed":"Un altro, da scrivere","longest":40,"acting":"","actingWords":"","last":"","again":"",)"
                                R"("unknown":"Non si sa"})";

INSTANTIATE_TEST_SUITE_P(
    Web, FightRequests,
    ::testing::Values(
        FightCase{"apply_asks_the_target_then_applies",
                  {{impact, {R"("question":{"kind":"nome","label":"Il bersaglio","items":[],"typed":"Nome","longest":40})",
                             R"("combatants":[])", R"("answers":[])"}},
                   {impact + "\nnThorg", {who_attacks, R"("combatants":[])", R"("answers":["nThorg"])"}},
                   {impact + "\nnThorg\nx",
                    {thorg, R"("said":["Thorg: applicati +12 Pf · stordito 2 Rd · -40 all'attività."])",
                     R"("question":null)", R"("answers":["nThorg","x"])",
                     R"("added":"=== n.2 · pagina · 2026-12-22 18:40:12 · effetti · 4 righe · )"}}}},
        FightCase{"name_refused",
                  {{impact + "\nn" + std::string(41, 'x'),
                    {R"("error":"Nome non valido: da 1 a 40 caratteri.")", R"("combatants":[])", R"("kind":"nome")"}},
                   {impact + "\nc1", {R"("answers":[])", R"("kind":"nome")", R"("combatants":[])"}}}},
        FightCase{"a_combatant_is_offered_by_number",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {impact, {R"("label":"Il bersaglio","items":["Thorg"],"typed":"Un altro, da scrivere")"}},
                   {impact + "\nc1\nx", {R"("name":"Thorg","hits":24,"perRound":0,"stun":4,"penalty":-80)",
                                         R"("answers":["c1","x"])"}}}},
        // Who attacks is offered among the others, and kept at the next
        // result with one answer; one not offered, or "k" with no one to
        // keep, is refused and the question stays.
        FightCase{"who_attacks",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {impact + "\nnOrm\nk", {R"("error":"Scelta non valida.")", R"("items":["Thorg"])", R"("again":"")",
                                           R"("answers":["nOrm"])"}},
                   {impact + "\nnOrm\nc2", {R"("error":"Scelta non valida.")", R"("kind":"attaccante")"}},
                   {impact + "\nnOrm\nc1",
                    {R"("answers":["nOrm","c1"])", R"("lastAttacker":"Thorg")", R"("question":null)"}},
                   {impact + "\nc2", {R"("kind":"attaccante","label":"Chi attacca","items":["Thorg"],)"
                                      R"("typed":"Un altro, da scrivere","longest":40,"acting":"","actingWords":"",)"
                                      R"("last":"Thorg","again":"Ancora Thorg",)"}},
                   {impact + "\nc2\nk", {R"("answers":["c2","k"])", R"("name":"Orm","hits":24,)"}},
                   {impact + "\nc1\nnZeth il Rosso", {R"("answers":["c1","nZeth il Rosso"])",
                                                      R"("lastAttacker":"Zeth il Rosso")", R"("name":"Thorg","hits":24,)"}}}},
        // The one whose action it is comes first, one answer; neither he
        // nor the last attacker is offered as the target's own attacker.
        FightCase{"who_attacks_on_turn",
                  {{"entra\nAldo\n40\n12", {R"("name":"Aldo")"}},
                   {"entra\nBruno\n30\n18", {R"("turn":"Di turno: Bruno.")"}},
                   {impact + "\nc2", {R"("items":["Bruno"],"typed":"Un altro, da scrivere","longest":40,)"
                                      R"("acting":"Bruno","actingWords":"Bruno, di turno","last":"","again":"",)"}},
                   {impact + "\nc2\na", {R"("answers":["c2","a"])", R"("lastAttacker":"Bruno")",
                                         R"("cells":["12/40","28","0","2","-40","12"])"}},
                   {impact + "\nc1", {R"("items":["Aldo"],)", R"("acting":"","actingWords":"","last":"","again":"",)"}},
                   {impact + "\nc1\na", {R"("error":"Scelta non valida.")", R"("answers":["c1"])"}},
                   {impact + "\nc1\nc1", {R"("lastAttacker":"Aldo")", R"("cells":["12/30","18",)"}}}},
        // The weapon that sticks goes to the attacker named, as a reminder
        // of two rounds, counted down by the rounds and gone after them.
        FightCase{"chance_asked_then_typed_at_its_percentage",
                  {{slash + "\nnZeth\nnOrm",
                    {R"("question":{"kind":"tiro","label":"Arma conficcata 2 Rd (l'attaccante) con il 25%")"}},
                   {slash + "\nnZeth\nnOrm\nm25",
                    {R"("said":["Tiro 25 su 25%: arma conficcata 2 Rd (l'attaccante).","Zeth: applicato morto.",)"
                     R"("Orm: applicato arma conficcata per 2 Rd."])",
                     R"("name":"Zeth","hits":0,"perRound":0,"stun":0,"penalty":0,"dying":0,"states":16,"text":"morto")",
                     R"("name":"Orm","hits":0,"perRound":0,"stun":0,"penalty":0,"dying":0,"states":0,)"
                     R"("text":"arma conficcata per 2 Rd")",
                     R"("items":["arma conficcata per 2 Rd"])"}},
                   {"round", {R"("messages":["Round 2. Nessun cambiamento."])", R"("items":["arma conficcata per 1 Rd"])"}},
                   {"round", {R"("messages":["Round 3. Orm: finisce «arma conficcata»."])", R"("items":[])"}}}},
        FightCase{"chance_one_above_does_not_come",
                  {{slash + "\nnZeth\nx\nm26",
                    {R"("said":["Tiro 26 su 25%: arma conficcata 2 Rd (l'attaccante), non avviene.","Zeth: applicato morto."])"}}}},
        FightCase{"chance_out_of_range",
                  {{slash + "\nnZeth\nx\nm101", {R"("error":"Tiro non valido: da 1 a 100.")", R"("answers":["nZeth","x"])",
                                                 R"("combatants":[])"}}}},
        FightCase{"chance_rolled_is_kept_with_its_roll",
                  {{slash + "\nnZeth\nnOrm\nt", {R"("answers":["nZeth","nOrm","p)", R"("name":"Zeth")"}}}},
        FightCase{"round_counts_the_stun_down",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {"round", {R"("round":2,"heading":"Scontro · round 2")",
                              R"("messages":["Round 2. Thorg: stordito ancora 1 Rd."])", R"("stun":1)"}}}},
        FightCase{"by_hand_then_undone",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {"mano\nThorg\n3\n\n\n\n\n1", {R"("name":"Thorg","hits":3,"perRound":0,"stun":2,"penalty":-40,)",
                                                  R"("states":1,"text":"a terra")",
                                                  R"("messages":["Thorg: valori cambiati a mano."])"}},
                   {"mano\nThorg\nx", {R"("error":"Pf subiti. Scrivi +N, -N, N o =N (N un numero intero).")", R"("hits":3)"}},
                   {"annulla", {R"("messages":["Annullata la modifica n. 3 (a mano, pagina)."])", thorg}}}},
        // Each figure as the programs take it: a change, a value set, a
        // figure left blank kept; a change past a figure's range refused.
        // The hit points and initiative after the states, asked with
        // theirs now.
        FightCase{"by_hand_changes",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {"mano\nThorg\n+7\n\n-1\n=-20\n3\n\n40\n12",
                    {R"("name":"Thorg","hits":19,"perRound":0,"stun":1,"penalty":-20,"dying":3,)",
                     R"("hitPoints":40,"initiative":12,"spent":false,"onTurn":true,)",
                     R"("cells":["19/40","21","0","1","-20","12"])",
                     R"j("questions":["Pf subiti (ora 19; +N, -N o N)","Pf per round (meno di 0: rigenera; ora 0; +N, -N o N)",)j"
                     R"j("Round di stordimento (ora 1; +N, -N o N)","Penalità (ora -20; +N, -N o =N)",)j"
                     R"j("Muore tra quanti Rd (0: no; ora 3; +N, -N o N)",)j"
                     R"j("Punti ferita (ora 40; Invio: invariati, 0: ignoti)",)j"
                     R"j("Iniziativa (ora 12; Invio: invariata, -: nessuna)",)j"
                     R"j("Armatura (ora ignota; Invio: invariata, -: ignota)",)j"
                     R"j("Livello (ora ignoto; Invio: invariato, -: ignoto)",)j"
                     R"j("Bonus resistenza (ora ignoto; Invio: invariato, -: ignoto)"])j"}},
                   {"mano\nThorg\n\n\n\n+21",
                    {R"("error":"Penalità. Fuori dai limiti: da -999 a 0, non 1.")", R"("hits":19)"}},
                   {"mano\nThorg\n\n\n\n\n\n\n+7",
                    {R"("error":"Punti ferita: un numero da 1 a 9999, 0 se ignoti.")", R"("hitPoints":40)"}},
                   {"mano\nThorg\n+30\n\n\n\n\n\n0\n-",
                    {R"("hits":49,)", R"("hitPoints":null,"initiative":null,"spent":false,"onTurn":false,)",
                     R"("cells":["49","?","0","1","-20","-"])"}}}},
        // A combatant's armour, level and resistance bonus: entered with
        // it, changed by hand ("-" unknown), refused out of range.
        FightCase{"profile_entered_and_by_hand",
                  {{"entra\nDrago\n80\n20\n3\n9\n+15",
                    {R"("profile":[3,9,15],"profileText":"armatura 3 · livello 9 · bonus resistenza +15","usual":[])",
                     R"(iniziativa: 20\u000aarmatura: 3\u000alivello: 9\u000abonus resistenza: +15\u000a)"}},
                   {"entra\nDrago\n\n\n\n16", {R"("error":"Livello: un numero da 1 a 15, - se ignoto.")",
                                                R"("profile":[3,9,15])"}},
                   {"mano\nDrago\n\n\n\n\n\n\n\n\n-\n\n-20",
                    {R"("profile":[null,9,-20],"profileText":"livello 9 · bonus resistenza -20")",
                     R"(armatura: ignota\u000abonus resistenza: -20\u000a)",
                     R"j("Armatura (ora ignota; Invio: invariata, -: ignota)","Livello (ora 9; Invio: invariato, -: ignoto)",)j"
                     R"j("Bonus resistenza (ora -20; Invio: invariato, -: ignoto)")j"}},
                   {"mano\nDrago\n\n\n\n\n\n\n\n\n0", {R"("error":"Armatura: un numero da 1 a 5, - se ignota.")"}}}},
        // What an action taught: a program's usual answers, with a target
        // or without, taking the place of that program's before; and the
        // target's figures. Nothing for one who is not in the fight.
        FightCase{"learnt",
                  {{"entra\nAldo\n40\n12", {R"("usual":[])"}},
                   {"impara\nAldo\n\n\n\nkelto 1 1 2",
                    {R"("usual":[{"program":"kelto","targeted":true,"answers":[1,2]}])", R"(abituale: kelto 1 2\u000a)",
                     R"("messages":[])"}},
                   {"impara\nAldo\n2\n\n\nkelto 0 2",
                    {R"("profile":[2,null,null])", R"("usual":[{"program":"kelto","targeted":false,"answers":[2]}])",
                     R"(armatura: 2\u000aabituale: kelto senza bersaglio 2\u000a)"}},
                   {"impara\nAldo\n\n\n\nkelto 2 2", {R"("error":"Risposte abituali non valide.")"}},
                   {"impara\nAldo\n\n\n\nKelto 1 2", {R"("usual":[{"program":"kelto","targeted":false)",
                                                       R"("error":"Risposte abituali non valide.")"}},
                   {"impara\nOrm\n\n\n\nkelto 1 1",
                    {R"("combatants":[{"name":"Aldo")", R"(Orm non c'è più, l'ha tolto un altro programma)"}},
                   {"impara\nAldo", {R"("messages":[])", R"("files":[])"}}}},
        // The hits of a weapon's blow with its critical: one change, one
        // undo; a blow alone refused out of range.
        FightCase{"blow_with_the_critical",
                  {{"entra\nThorg\n40", {R"("name":"Thorg","hits":0)"}},
                   {"applica\ncritico 1 3 m70\nb7\nc1\nx",
                    {R"("name":"Thorg","hits":19,"perRound":0,"stun":2,"penalty":-40)",
                     R"("said":["Thorg: applicati +19 Pf · stordito 2 Rd · -40 all'attività."])",
                     R"("answers":["c1","x"])", R"( · effetti · )"}},
                   {"annulla", {R"("name":"Thorg","hits":0,"perRound":0,"stun":0,"penalty":0)"}},
                   {"applica\ncritico 1 3 m70\nb0\nc1\nx", {R"("error":"Colpi)", R"("name":"Thorg","hits":0)"}}}},
        FightCase{"taken_out",
                  {{impact + "\nnThorg\nx", {thorg}},
                   {"togli\nNessuno", {R"("error":"Nessun combattente con questo nome.")", thorg}},
                   {"togli\nThorg", {R"("combatants":[])", R"("messages":["Thorg: tolto dallo scontro."])"}}}},
        // Entered with hit points and initiative, in the order of action;
        // a blow spends them, and that is said once; the turn passes down
        // the order, after the last to the next round.
        FightCase{"entered_struck_and_on_turn",
                  {{"entra\nAldo\n40\n12", {R"("messages":["Aldo: 40 Pf, iniziativa 12."])", R"("turn":"Di turno: Aldo.")",
                                            R"("name":"Aldo","hits":0,)", R"("cells":["0/40","40","0","0","0","12"])"}},
                   {"entra\nTroll\n\n18", {R"("messages":["Troll: Pf ignoti, iniziativa 18."])",
                                           R"("combatants":[{"name":"Troll",)", R"("turn":"Di turno: Troll.")"}},
                   {"entra\nOrco\n0\n-", {R"("messages":["Orco: Pf ignoti, nessuna iniziativa."])"}},
                   {"entra\nAldo\n10000", {R"("error":"Punti ferita: un numero da 1 a 9999, 0 se ignoti.")"}},
                   {"entra\nAldo\n\nprimo", {R"("error":"Iniziativa: un numero da -999 a 999, - per nessuna.")"}},
                   {"entra\n\n40", {R"("error":"Nome non valido: da 1 a 40 caratteri.")"}},
                   {"colpi\nAldo\n39\nTroll", {R"("messages":["Aldo: +39 Pf (da Troll)."])", R"("lastAttacker":"Troll")",
                                               R"("cells":["39/40","1",)", R"("spent":false)"}},
                   {"colpi\nAldo\n1",
                    {R"j("messages":["Aldo: +1 Pf.","Aldo: 40 Pf subiti su 40, Pf finiti. Cosa accade lo dice la regola del manuale: decide il master."])j",
                     R"("spent":true)"}},
                   {"colpi\nAldo\n2", {R"("messages":["Aldo: +2 Pf."])", R"("cells":["42/40","-2",)"}},
                   {"colpi\nAldo\n0", {R"("error":"Colpi: un numero da 1 a 999.")"}},
                   {"colpi\nNessuno\n3", {R"("error":"Nessun combattente con questo nome.")"}},
                   {"turno", {R"("messages":["Di turno: Aldo."])", R"("turn":"Di turno: Aldo.")"}},
                   {"turno", {R"("messages":["Di turno: Orco."])"}},
                   {"turno", {R"("messages":["Round 2. Nessun cambiamento.","Di turno: Troll."])", R"("round":2,)"}}}},
        // A stun given by B to A after A acted takes A's next actions:
        // the turn passes over A, says so, and counts A's stun down.
        FightCase{"stun_after_acting_takes_the_next_turns",
                  {{"entra\nA\n40\n20", {R"("turn":"Di turno: A.")"}},
                   {"entra\nB\n40\n10", {}},
                   {"turno", {R"("turn":"Di turno: B.")"}},
                   {impact + "\nc1\nx", {R"("name":"A","hits":12,"perRound":0,"stun":2,)"}},
                   {"turno", {R"("messages":["Round 2.","A perde l'azione (stordito 2 Rd): stordito ancora 1 Rd.",)"
                              R"("Di turno: B."])",
                              R"("round":2,)", R"("name":"A","hits":12,"perRound":0,"stun":1,)"}},
                   {"turno", {R"("messages":["Round 3.","A perde l'azione (stordito 1 Rd): stordimento finito.",)"
                              R"("Di turno: B."])",
                              R"("name":"A","hits":12,"perRound":0,"stun":0,)"}},
                   {"turno", {R"("messages":["Round 4. Nessun cambiamento.","Di turno: A."])"}}}},
        FightCase{"no_one_to_pass_the_turn_to", {{"turno", {R"("messages":["Nessun combattente nello scontro."])"}}}},
        // The round's initiatives in one request, by name: a figure refused
        // changes none; blank or the same keeps it; one taken out is said;
        // each change is undone on its own.
        // The turn given to one chosen, out of the order; to the one on
        // turn, nothing; to one not there, refused.
        FightCase{"turn_given",
                  {{"entra\nAldo\n40\n12", {}},
                   {"entra\nBruno\n30\n18", {}},
                   {"dai\nAldo", {R"("messages":["Di turno: Aldo."])", R"("turn":"Di turno: Aldo.")"}},
                   {"dai\nAldo", {R"("messages":["Di turno: Aldo."])"}},
                   {"dai\nZeth", {R"("error":"Nessun combattente con questo nome.")"}},
                   {"annulla", {R"("turn":"Di turno: Bruno.")"}}}},
        FightCase{"initiatives_of_the_round",
                  {{"entra\nAldo\n40\n12", {}},
                   {"entra\nBruno\n30\n18", {}},
                   {"iniziative\nBruno\n7\nAldo\nprimo",
                    {R"("error":"Aldo. Iniziativa: un numero da -999 a 999, - per nessuna.")", R"("hitPoints":30,"initiative":18)"}},
                   {"iniziative\nBruno\n\nAldo\n12", {R"("messages":["Iniziative invariate."])"}},
                   {"iniziative\nBruno\n7\nAldo\n-\nZeth\n3",
                    {R"("messages":["Iniziative: Bruno 7, Aldo -.","Zeth non c'è più, l'ha tolto un altro programma: nessuna modifica."])",
                     R"("hitPoints":30,"initiative":7)", R"("hitPoints":40,"initiative":null)"}},
                   {"annulla", {R"("hitPoints":30,"initiative":18)", R"("hitPoints":40,"initiative":12)"}}}},
        // An item taken off by its words; one no longer there is said so.
        FightCase{"item_taken_off",
                  {{"mano\nNessuno\n1", {R"("error":"Nessun combattente con questo nome.")"}},
                   {"entra\nZeth\n30\n5", {R"("name":"Zeth")"}},
                   {"mano\nZeth\n\n\n\n\n6\n18", {R"("items":["a terra","disarmato","muore tra 6 Rd"])"}},
                   {"leva\nZeth\nmuore tra 6 Rd",
                    {R"("messages":["Zeth: tolto «muore tra 6 Rd»."])", R"("items":["a terra","disarmato"])",
                     R"("dying":0)"}},
                   {"leva\nZeth\nmuore tra 6 Rd", {R"("error":"Zeth: questo non c'è più.")"}},
                   {"annulla", {R"("items":["a terra","disarmato","muore tra 6 Rd"])"}}}},
        // Under each result, to whom it was applied and by whom; one
        // undone says so. A new game session applies nothing to a result
        // of the one before.
        FightCase{"applications_under_their_result",
                  {{"risultato\ncritico 1 3 m70", {R"("entry":2,"applied":"")"}},
                   {impact + "\nnThorg\nnOrm", {R"j("entry":2,"applied":"→ Thorg (da Orm)")j"}},
                   {impact + "\nnUgo\nx", {R"j("entry":2,"applied":"→ Thorg (da Orm) · → Ugo")j"}},
                   {"annulla", {R"j("entry":2,"applied":"→ Thorg (da Orm) · → Ugo, annullato")j"}},
                   {"nuova", {R"("results":[])"}},
                   {impact + "\nnThorg\nx", {R"("added":"=== n.2 · pagina · 2026-12-22 18:40:12 · effetti · 4 righe · )"}}}},
        FightCase{"result_kept_and_listed",
                  {{"risultato\ncritico 1 3 m70",
                    {R"("results":[{"number":1,"program":"pagina","name":"Critico da impatto 'C'",)"
                     R"x("working":"Tiro 70 +0 = 70 (fascia 66-79)","details":["+12 Pf · -40 all'attività · stordito 2 Rd"],)x"}},
                   {"risultato\ncritico 1 3", {R"("error":"Il risultato non è completo.")", R"("results":[{"number":1,)"}},
                   {impact.substr(0, impact.size() - 4), {R"("error":"Il risultato non è completo.")"}}}},
        FightCase{"nothing_to_apply", {{"applica\ndadi 2 p126:96,30", {R"("messages":["Questo risultato non ha effetti da applicare."])"}}}},
        FightCase{"no_journal_in_the_file",
                  {{"importa\nsolo una nota", {R"("messages":["Nel file non c'è alcuna voce di un giornale: nulla è cambiato."])"}}}},
        FightCase{"unknown", {{"sconosciuta", {R"("error":"Richiesta sconosciuta.")"}}}}),
    [](const ::testing::TestParamInfo<FightCase>& info) { return std::string(info.param.name); });

fight::Entry journal_entry(int number, fight::EntryKind kind, std::vector<std::string> lines)
{
    fight::Entry e;
    e.number = number;
    e.program = "kelto";
    e.time = "2026-12-22 18:40:00";
    e.kind = kind;
    e.word = std::string(fight::kind_word(kind));
    e.lines = std::move(lines);
    return e;
}

// A backslash and a double quote, in a combatant's name and in a result's
// words, go through the replies and the export as they are: each reply is
// JSON, and the exported file is the journal byte for byte.
TEST(WebFight, BackslashAndQuoteRoundTrip)
{
    const std::string name = R"(Zeth "il\Rosso")";
    const std::string words = R"(Colpo "alla \ testa")";
    const std::string text =
        fight::format_entry(journal_entry(1, fight::EntryKind::start, {"Partita iniziata il 22/12/2026 alle 18:40."}),
                            "\n") +
        fight::format_entry(journal_entry(2, fight::EntryKind::result, {words, R"(Tiro 70 \ "66-79")", "  " + words}),
                            "\n") +
        fight::format_entry(journal_entry(3, fight::EntryKind::effects, {"bersaglio: " + fight::quote_name(name),
                                                                         "colpi: 5"}),
                            "\n");
    JsonValue state = read_reply(request("importa\n" + text));
    {
        const std::vector<JsonValue>& fighting = at(state, "combatants").items;
        ASSERT_EQ(fighting.size(), 1u);
        EXPECT_EQ(at(fighting[0], "name").text, name);
        const std::vector<JsonValue>& results = at(state, "results").items;
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(at(results[0], "name").text, words);
        EXPECT_EQ(at(results[0], "working").text, R"(Tiro 70 \ "66-79")");
        const std::vector<JsonValue>& details = at(results[0], "details").items;
        ASSERT_EQ(details.size(), 1u);
        EXPECT_EQ(details[0].text, words);
    }

    // A name typed on the page with both.
    const std::string other = R"(Orm \"il Nero\")";
    state = read_reply(request(impact + "\nn" + other + "\nx"));
    const std::vector<JsonValue>& fighting = at(state, "combatants").items;
    ASSERT_EQ(fighting.size(), 2u);
    EXPECT_EQ(at(fighting[1], "name").text, other);
    const std::vector<JsonValue>& files = at(state, "files").items;
    ASSERT_EQ(files.size(), 1u);
    const std::string added = at(files[0], "added").text;

    const JsonValue exported = read_reply(request("esporta"));
    EXPECT_EQ(at(exported, "name").text, at(state, "journal").text);
    const std::string file = at(exported, "text").text;
    EXPECT_EQ(file, text + added);
    const fight::Reading reading = fight::read_entries(file);
    ASSERT_EQ(reading.entries.size(), 4u);
    EXPECT_TRUE(reading.pieces.empty());
    EXPECT_EQ(reading.entries[1].lines[0], words);
    const std::string target = reading.entries[3].lines[0];
    std::string read_name;
    ASSERT_TRUE(target.starts_with("bersaglio: ")) << target;
    ASSERT_TRUE(fight::unquote_name(target.substr(std::string_view("bersaglio: ").size()), read_name)) << target;
    EXPECT_EQ(read_name, other);
}

// The list of results gives the latest 500, newest first, numbered from
// the first of the game session.
TEST(WebFight, ListsTheLatest500Results)
{
    new_session();
    JsonValue state;
    for (int i = 1; i <= 520; ++i) {
        state = read_reply(request("risultato\ndadi 2 p126:96,30"));
        if (i == 60) {
            ASSERT_EQ(at(state, "results").items.size(), 60u) << "more than 50";
        }
    }
    const std::vector<JsonValue>& results = at(state, "results").items;
    ASSERT_EQ(results.size(), 500u);
    EXPECT_EQ(at(results.front(), "number").n, 520);
    EXPECT_EQ(at(results.back(), "number").n, 21);
    EXPECT_EQ(at(results.back(), "working").text, "96 + 30 = 126");
}

}  // namespace
}  // namespace zedul
