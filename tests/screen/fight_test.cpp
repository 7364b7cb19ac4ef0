// The fight across programs, on the screen: effects applied in one
// program and seen in another started from the menu, rounds that count
// them on, undo step by step, and the list of results of every program.
// The journal sits in the test's own folder (see state_home.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/piped.hpp"
#include "support/screen.hpp"
#include "screen/common.hpp"

namespace {

using zedul::screen::bin;
using zedul::screen::Options;
using zedul::screen::Terminal;

const std::string& key_prompt = closing_prompt;
const std::string back_prompt = "-■[ Premi un tasto per tornare al risultato, f per uscire. ]■-";

// The figures of a combatant's row of the fight screen, after the name:
// hits, per round, stun, penalty, then the words of its states.
std::vector<std::string> figures(const Terminal& t, const std::string& name)
{
    for (int r = 1; r <= t.rows(); ++r) {
        const std::string row = t.row(r);
        const std::size_t at = row.find(". " + name + " ");
        if (at == std::string::npos || at > 4) {
            continue;
        }
        std::istringstream in(row.substr(at + 2 + name.size()));
        std::vector<std::string> words;
        for (std::string w; in >> w;) {
            words.push_back(w);
        }
        // Neither the hit points left nor the initiative: "?" and "-" here.
        if (words.size() >= 6) {
            words.erase(words.begin() + 5);
            words.erase(words.begin() + 1);
        }
        return words;
    }
    return {};
}

using Figures = std::vector<std::string>;

// The round that the fight screen's heading shows.
bool shows_round(Terminal& t, int round)
{
    return t.wait_for("Scontro · round " + std::to_string(round));
}

// Thorg takes an impact critical in kelto; after "f", pelum is started from
// the menu and Zeth takes a spell attack with its slash critical, whose row
// asks about the leg. pelum's fight screen shows both, two rounds count
// them on, undo goes back step by step to the start, and pelum's list of
// results holds kelto's result too.
TEST(FightAcrossPrograms, AppliedInKeltoSeenInPelum)
{
    Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
    ASSERT_TRUE(t.wait_for("-■[ Premere un tasto per continuare. ]■-"));
    t.send("\r");
    ASSERT_TRUE(t.wait_for(menu_prompt));
    t.send("1\r");
    // Impact 'C' at 70: +12 Pf, -40 to activity, stunned 2 rounds.
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "1"},
                           {"Gravità del critico (t, a-e):", "c"},
                           {"Tiro (Invio: tira il programma):", "70"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    // No one else in the fight: who attacks is left unsaid.
    ASSERT_TRUE(answer(t, {{"Nome (il bersaglio):", "Thorg"}, {"Chi attacca:", "1"}}));
    ASSERT_TRUE(t.wait_for("Thorg: applicati +12 Pf · stordito 2 Rd · -40 all'attività.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();

    t.send("5\r");
    // Second family, no armour, +0, roll 95: 22 Pf and a 'C' critical; a
    // slash 'C' at 30 gives +5 Pf, and 2 Pf per round on a bare leg.
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "2"},
                           {"Inserire il numero della selezione:", "5"},
                           {"Modificatore dell'attacco (Invio: 0):", "0"},
                           {"Tiro (Invio: tira il programma):", "95"},
                           {"Risolvi subito il critico?", "2"},
                           {"Tiro del critico da taglio 'C'", "30"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    // Thorg is in the fight already: the list offers him, then a new name.
    ASSERT_TRUE(t.wait_for("Un altro, da scrivere")) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(">  1: Thorg"), 0) << t.text();
    // Thorg is offered as the attacker, after "Non si sa".
    ASSERT_TRUE(answer(t, {{"Il bersaglio:", "2"}, {"Nome:", "Zeth"}, {"Chi attacca:", "2"},
                           {"Zeth ha la gamba protetta? (s/n)", "n"}}));
    ASSERT_TRUE(t.wait_for("Zeth: applicati +27 Pf · 2 Pf/Rd.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();

    t.send("c");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "2", "-40"})) << t.text();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"27", "2", "0", "0"})) << t.text();

    t.send("n");
    ASSERT_TRUE(shows_round(t, 2)) << t.text();
    ASSERT_TRUE(t.wait_for("Round 2. Thorg: stordito ancora 1 Rd. Zeth: +2 Pf.")) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "1", "-40"})) << t.text();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"29", "2", "0", "0"})) << t.text();
    t.send("n");
    ASSERT_TRUE(shows_round(t, 3)) << t.text();
    ASSERT_TRUE(t.wait_for("Round 3. Thorg: stordimento finito. Zeth: +2 Pf.")) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "0", "-40"})) << t.text();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"31", "2", "0", "0"})) << t.text();

    // Undo, one step at a time: the two rounds, Zeth's effects, Thorg's.
    t.send("u");
    ASSERT_TRUE(shows_round(t, 2)) << t.text();
    ASSERT_TRUE(t.wait_for("Annullata la modifica n.")) << t.text();
    t.settle();
    EXPECT_NE(t.find_row(" (round, pelum)."), 0) << t.text();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "1", "-40"})) << t.text();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"29", "2", "0", "0"})) << t.text();
    t.send("u");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"27", "2", "0", "0"})) << t.text();
    t.send("u");
    // The list drawn again whole: Zeth gone, Thorg's row back on the screen.
    ASSERT_TRUE(t.wait_until([&] { return figures(t, "Zeth").empty() && !figures(t, "Thorg").empty(); })) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "2", "-40"})) << t.text();
    t.send("u");
    // Wait for the whole screen: a screen just cleared shows no Thorg either.
    ASSERT_TRUE(t.wait_until([&] { return figures(t, "Thorg").empty() && t.find_row(" (effetti, kelto).") != 0; }))
        << t.text();
    t.send("u");
    ASSERT_TRUE(t.wait_for("Non c'è altro da annullare: la partita è al suo inizio.")) << t.text();

    // Back at pelum's result, its list: pelum's result, then kelto's.
    t.send("\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for("Risultati, dal più recente")) << t.text();
    t.settle();
    const int spell = t.find_row("   2. Attacco magico, tabelle IR, armatura: nessuna");
    const int critical = t.find_row("   1. Critico da impatto 'C'  Tiro 70 +0 = 70");
    EXPECT_NE(spell, 0) << t.text();
    EXPECT_GT(critical, spell) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_for(menu_prompt)) << t.text();
    t.send("9\r");
    ASSERT_TRUE(t.wait_for("Grazie per aver giocato con Ze.D.U.L.!"));
    t.send("\r");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// ---- a journal that cannot be written --------------------------------------

// The folder of the journal: where the test's own state folder points.
std::filesystem::path journal_folder() { return std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul"; }

struct Unwritable {
    const char* name;
    std::vector<std::string> argv;                                 // the program, perhaps as another user
    std::vector<std::pair<std::string, std::string>> env;
    std::function<void()> prepare;
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class FightUnwritable : public ::testing::TestWithParam<Unwritable> {};

// A journal that cannot be written: said at start and on the result's
// screen; the program goes on from memory, its list included.
TEST_P(FightUnwritable, SaysSoAndWorksFromMemory)
{
    const Unwritable& c = GetParam();
    c.prepare();
    Options o{.argv = c.argv, .env = c.env};
    Terminal t(o);
    ASSERT_TRUE(t.wait_for("Giornale non scritto (")) << t.text();
    ASSERT_TRUE(t.wait_for("-■[ Premi un tasto per continuare, f per uscire. ]■-")) << t.text();
    t.send(" ");
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    const int message = t.find_row("Giornale non scritto (");
    EXPECT_NE(message, 0) << t.text();
    EXPECT_EQ(t.find_row(closing_prompt_no_apply), message + 1) << t.text();
    t.send("r");
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for("   2. Tiro semplice")) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("   1. Tiro semplice"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
    if (std::filesystem::exists(journal_folder())) {
        EXPECT_TRUE(std::filesystem::is_empty(journal_folder()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fight, FightUnwritable,
    ::testing::Values(
        // No folder can be made under a file.
        Unwritable{"UnderAFile", {bin("zolti")}, {{"XDG_STATE_HOME", "/dev/null/stato"}}, [] {}},
        // A folder that only its owner may write, and the program run as
        // nobody (root writes anywhere).
        Unwritable{"ReadOnlyFolder",
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", bin("zolti")},
                   {},
                   [] {
                       namespace fs = std::filesystem;
                       fs::create_directories(journal_folder());
                       fs::permissions(journal_folder().parent_path(), fs::perms(0755));
                       fs::permissions(journal_folder(), fs::perms(0755));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal whose last entry was cut short: the next start says where the
// cut tail was set aside, and the results before it are all there.
TEST(FightJournal, CutTailSetAsideWithAMessage)
{
    {
        Terminal t(Options{.argv = {bin("zolti")}});
        ASSERT_TRUE(answer(t, {{"Quale tiro:", "2"}}));
        ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
        t.send("f");
        ASSERT_TRUE(t.wait_exit());
    }
    std::filesystem::path journal;
    for (const auto& e : std::filesystem::directory_iterator(journal_folder())) {
        journal = e.path();
    }
    ASSERT_FALSE(journal.empty());
    std::ofstream(journal, std::ios::app) << "=== n.3 · zolti · 2026-12-22 19:00:00 · risultato · 4 righe";
    Terminal t(Options{.argv = {bin("zolti")}});
    ASSERT_TRUE(t.wait_for("resti-" + journal.filename().string())) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("byte messi da parte in"), 0) << t.text();
    t.send(" ");
    ASSERT_TRUE(answer(t, {{"Quale tiro:", "1"}}));
    ASSERT_TRUE(t.wait_for(closing_prompt_no_apply)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for("   2. Tiro semplice")) << t.text();
    t.settle();
    EXPECT_NE(t.find_row("   1. Tiro aperto"), 0) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
}

// sibra and the menu write nothing: their runs leave the state folder empty.
TEST(FightJournal, SibraAndTheMenuWriteNoFile)
{
    {
        Terminal t(Options{.argv = {bin("sibra")}});
        ASSERT_TRUE(answer(t, {{"Inserise il livello dell'incantesimo:", "5"},
                               {"Inserire il livello della vittima:", "3"},
                               {"Inserire il bonus della vittima:", "10"}}));
        ASSERT_TRUE(t.wait_for("'f' per terminare")) << t.text();
        t.send("f");
        ASSERT_TRUE(t.wait_exit());
    }
    {
        Terminal t(Options{.argv = {bin("hubra")}, .unset = {"COMSPEC"}});
        ASSERT_TRUE(t.wait_for("-■[ Premere un tasto per continuare. ]■-"));
        t.send("\r");
        ASSERT_TRUE(t.wait_for(menu_prompt));
        t.send("9\r");
        ASSERT_TRUE(t.wait_for("Grazie per aver giocato con Ze.D.U.L.!"));
        t.send("\r");
        ASSERT_TRUE(t.wait_exit());
    }
    const std::filesystem::path home(std::getenv("XDG_STATE_HOME"));
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

// Through a pipe: the journal lands in $XDG_STATE_HOME/zedul with LF line
// ends, a second program reads the fight from it and its list holds the
// first one's result.
TEST(FightJournal, PipedProgramsShareTheJournal)
{
    using namespace std::chrono_literals;
    const auto first = zedul::testing::run_piped({bin("kelto")}, "1\n1\nc\n70\na\nThorg\n1\n\nf\n", 10s);
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.status, 0);
    const auto second = zedul::testing::run_piped({bin("zolti")}, "1\nc\nn\n\ns\n\nf\n", 10s);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.output.find("Round 2. Thorg: stordito ancora 1 Rd."), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("   1. Critico da impatto 'C'  Tiro 70 +0 = 70"), std::string::npos)
        << second.output;
    std::vector<std::filesystem::path> journals;
    for (const auto& e : std::filesystem::directory_iterator(journal_folder())) {
        journals.push_back(e.path());
    }
    ASSERT_EQ(journals.size(), 1u);
    std::ifstream in(journals[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("bersaglio: \"Thorg\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// The fight screen's own keys: figures by hand (Enter keeps one), a
// combatant taken out, and a new game session that keeps the old journal
// beside the new one.
TEST(FightScreen, ByHandRemoveAndNewSession)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "1"},
                           {"Gravità del critico (t, a-e):", "c"},
                           {"Tiro (Invio: tira il programma):", "70"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Nome (il bersaglio):", "Thorg"}, {"Chi attacca:", "1"}}));
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "1"},
                           {"Che cosa cambi:", "9"},
                           {"4: Tutto, uno dopo", "4"},
                           {"Pf subiti (ora 12; +N, -N o N):", "20"},
                           {"Pf per round (meno di 0: rigenera; ora 0; +N, -N o N):", "3"},
                           {"Round di stordimento (ora 2; +N, -N o N):", ""},
                           {"Penalità (ora -40; +N, -N o =N):", "=-10"},
                           {"Muore tra quanti Rd (0: no; ora 0; +N, -N o N):", ""},
                           {"Stati, per numero", "9"}}));
    ASSERT_TRUE(t.wait_for("Numeri da 1 a 8 separati da spazi, 0 per nessuno.")) << t.text();
    t.send("1 8\r");
    ASSERT_TRUE(answer(t, {{"Punti ferita (ora ignoti; Invio: invariati, 0: ignoti):", "40"},
                           {"Iniziativa (ora nessuna; Invio: invariata, -: nessuna):", ""},
                           {"Armatura (1-5", "4"},
                           {"Livello (1-15; ora ignoto", "x"}}));
    ASSERT_TRUE(t.wait_for("Un numero da 1 a 15, - per ignoto, o Invio.")) << t.text();
    ASSERT_TRUE(answer(t, {{"Livello (1-15; ora ignoto", "7"}, {"Bonus resistenza (ora ignoto", "-5"}}));
    ASSERT_TRUE(t.wait_for("Thorg: valori cambiati a mano.")) << t.text();
    t.settle();
    // The states go on to the next line of their column.
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"20/40", "3", "2", "-10", "a", "terra,"})) << t.text();
    EXPECT_NE(t.find_row(std::string(62, ' ') + "disarmato"), 0) << t.text();
    t.send("t");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "1"}}));
    ASSERT_TRUE(t.wait_for("Thorg: tolto dallo scontro.")) << t.text();
    t.settle();
    EXPECT_TRUE(figures(t, "Thorg").empty()) << t.text();
    t.send("p");
    ASSERT_TRUE(answer(t, {{"Nuova partita? (s/n)", "s"}}));
    ASSERT_TRUE(t.wait_for("resta accanto al nuovo")) << t.text();
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(journal_folder())) {
        names.push_back(e.path().filename().string());
    }
    // The first of the day, and the second beside it ('-' sorts before '.').
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[1].starts_with("partita-") && names[1].ends_with(".txt")) << names[1];
    EXPECT_EQ(names[0], names[1].substr(0, names[1].size() - 4) + "-2.txt");
    // The new game session: no change to undo, no result in its list.
    t.send("u");
    ASSERT_TRUE(t.wait_for("Non c'è altro da annullare: la partita è al suo inizio.")) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("s");
    ASSERT_TRUE(t.wait_for("Nessun risultato in questa partita.")) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// A yes or no takes one key, s or n in either case, with no Enter; any
// other key is refused once and the question stays. The figures by hand
// take changes: "+7" adds to the hits, "=-20" sets a penalty, a change
// that would leave a figure's range is refused with the range.
TEST(FightScreen, OneKeyYesNoAndChangedFigures)
{
    Terminal t(Options{.argv = {bin("pelum")}});
    // Second family, no armour, +0, roll 95, then a slash 'C' at 30: the
    // row asks about the leg.
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "2"},
                           {"Inserire il numero della selezione:", "5"},
                           {"Modificatore dell'attacco (Invio: 0):", "0"},
                           {"Tiro (Invio: tira il programma):", "95"},
                           {"Risolvi subito il critico?", "2"},
                           {"Tiro del critico da taglio 'C'", "30"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Nome (il bersaglio):", "Zeth"}, {"Chi attacca:", "1"}}));
    ASSERT_TRUE(t.wait_for("Zeth ha la gamba protetta? (s/n)")) << t.text();
    t.send("x");
    ASSERT_TRUE(t.wait_for("Risposta non valida: premi s (sì) o n (no).")) << t.text();
    t.send("N");
    ASSERT_TRUE(t.wait_for("Zeth: applicati +27 Pf · 2 Pf/Rd.")) << t.text();
    // Not a blank: one typed within half a second of the answer goes with it.
    t.send("x");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();

    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "1"},
                           {"Che cosa cambi:", "9"},
                           {"4: Tutto, uno dopo", "4"},
                           {"Pf subiti (ora 27; +N, -N o N):", "+7"},
                           {"Pf per round (meno di 0: rigenera; ora 2; +N, -N o N):", "-2"},
                           {"Round di stordimento (ora 0; +N, -N o N):", "-3"}}));
    ASSERT_TRUE(t.wait_for("Fuori dai limiti: da 0 a 999, non -3.")) << t.text();
    ASSERT_TRUE(answer(t, {{"Round di stordimento (ora 0; +N, -N o N):", "+1"},
                           {"Penalità (ora 0; +N, -N o =N):", "=-20"},
                           {"Muore tra quanti Rd (0: no; ora 0; +N, -N o N):", "4"},
                           {"Stati, per numero", ""},
                           {"Punti ferita (ora ignoti; Invio: invariati, 0: ignoti):", ""},
                           {"Iniziativa (ora nessuna; Invio: invariata, -: nessuna):", ""},
                           {"Armatura (1-5", ""},
                           {"Livello (1-15", ""},
                           {"Bonus resistenza (", ""}}));
    ASSERT_TRUE(t.wait_for("Zeth: valori cambiati a mano.")) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Zeth"), (Figures{"34", "0", "1", "-20", "muore", "tra", "4", "Rd"})) << t.text();

    // "n" alone: no new game, the fight as it was.
    t.send("p");
    ASSERT_TRUE(t.wait_for("Nuova partita? (s/n)")) << t.text();
    t.send("n");
    ASSERT_TRUE(t.wait_until([&] { return t.find_row("Nuova partita? (s/n)") == 0 && !figures(t, "Zeth").empty(); }))
        << t.text();
    t.send("p");
    ASSERT_TRUE(t.wait_for("Nuova partita? (s/n)")) << t.text();
    t.send("S");
    ASSERT_TRUE(t.wait_for("resta accanto al nuovo")) << t.text();
    t.settle();
    EXPECT_TRUE(figures(t, "Zeth").empty()) << t.text();
    t.send("f");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.exit_status(), 0);
}

// One figure changed with 'm' takes six keys: the key, the combatant's
// number, what to change, two digits and Enter; the others stay as they
// were, and the hit points are one more choice of the same list.
TEST(FightScreen, OneFigureByHandInSixKeys)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "1"},
                           {"Gravità del critico (t, a-e):", "c"},
                           {"Tiro (Invio: tira il programma):", "70"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Nome (il bersaglio):", "Thorg"}, {"Chi attacca:", "1"}}));
    ASSERT_TRUE(t.wait_for(back_prompt)) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.settle();
    int keys = 0;
    for (const char* k : {"m", "1", "3", "1", "5", "\r"}) {
        t.send(k);
        ++keys;
        t.settle();
    }
    ASSERT_TRUE(t.wait_for("Thorg: valori cambiati a mano.")) << t.text();
    t.settle();
    EXPECT_EQ(keys, 6);
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12", "0", "15", "-40"})) << t.text();
    t.send("m");
    ASSERT_TRUE(answer(t, {{"Numero del combattente:", "1"}, {"Che cosa cambi:", "7"},
                           {"Punti ferita (ora ignoti; Invio: invariati, 0: ignoti):", "40"}}));
    ASSERT_TRUE(t.wait_for("Thorg: valori cambiati a mano.")) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Thorg"), (Figures{"12/40", "0", "15", "-40"})) << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

// A slash 'C' at 90 kills the orc and sticks Aldo's weapon in it: one
// application, one entry, and one 'u' takes back both. Then 'k' writes a
// note for two rounds, which the rounds count down like any reminder.
TEST(FightScreen, OneUndoForAnApplicationAndANote)
{
    Terminal t(Options{.argv = {bin("kelto")}});
    ASSERT_TRUE(answer(t, {{"Che cosa consultare:", "1"},
                           {"Tipo di colpo critico:", "2"},
                           {"Gravità del critico (t, a-e):", "c"},
                           {"Tiro (Invio: tira il programma):", "90"}}));
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("a");
    ASSERT_TRUE(answer(t, {{"Nome (il bersaglio):", "Orco"}, {"Chi attacca:", "2"}, {"Nome", "Aldo"},
                           {"Arma conficcata 2 Rd (l'attaccante) con il 25%", "10"}}));
    ASSERT_TRUE(t.wait_for("Aldo: applicato arma conficcata per 2 Rd.")) << t.text();
    t.send(" ");
    ASSERT_TRUE(t.wait_for(key_prompt)) << t.text();
    t.send("c");
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.settle();
    EXPECT_EQ(figures(t, "Orco"), (Figures{"0", "0", "0", "0", "morto"})) << t.text();
    t.send("u");
    ASSERT_TRUE(t.wait_for(" (effetti, kelto).")) << t.text();
    ASSERT_TRUE(t.wait_until([&] { return figures(t, "Orco").empty() && figures(t, "Aldo").empty(); })) << t.text();
    t.send("u");
    ASSERT_TRUE(t.wait_for("Non c'è altro da annullare: la partita è al suo inizio.")) << t.text();

    t.send("i");
    ASSERT_TRUE(answer(t, {{"Nome:", "Carla"}, {"Punti ferita", "30"}, {"Iniziativa", ""}, {"Armatura, livello", ""}}));
    ASSERT_TRUE(shows_round(t, 1)) << t.text();
    t.settle();
    t.send("k");
    ASSERT_TRUE(answer(t, {{"Numero del combattente, per una nota:", "1"}, {"Nota per Carla:", " "}}));
    ASSERT_TRUE(t.wait_for("Nota: da 1 a 200 caratteri, su una riga.")) << t.text();
    ASSERT_TRUE(answer(t, {{"Nota per Carla:", "addormentato"}, {"Per quanti Rd", "2"}}));
    ASSERT_TRUE(t.wait_for("Carla: nota «addormentato per 2 Rd».")) << t.text();
    t.send("n");
    ASSERT_TRUE(shows_round(t, 2)) << t.text();
    t.send("n");
    ASSERT_TRUE(t.wait_for("Round 3. Carla: finisce «addormentato».")) << t.text();
    t.send("f");
    EXPECT_TRUE(t.wait_exit());
}

// The only journal has the last name a journal can have: 'p' says that
// the new game session lives in memory, and why, never that a new journal
// stands beside the old one.
TEST(FightScreen, NoNewSessionPastTheLastName)
{
    using namespace std::chrono_literals;
    std::filesystem::create_directories(journal_folder());
    std::ofstream(journal_folder() / "partita-9999-12-31-2147483647.txt", std::ios::binary) << "";
    const auto run = zedul::testing::run_piped({bin("kelto")}, "1\n1\nc\n70\nc\np\ns\nf\n", 10s);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.output.find("Nuova partita, solo in memoria: il giornale partita-9999-12-31-2147483647.txt"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nessun nome di giornale nuovo viene dopo"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("resta accanto al nuovo"), std::string::npos) << run.output;
}

}  // namespace
