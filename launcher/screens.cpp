/*
 * Each screen is built as one string and printed in one go after the clearing, placed by newlines
 * and counted spaces alone. The opening screen then blocks until a key is pressed, while the
 * closing one returns at once, so its caller must wait if the text is to be read.
 */
#include <string>

#include "core/console/console.hpp"
#include "core/text/text.hpp"
#include "launcher/launcher.hpp"

namespace zedul {

namespace {

// n must not be negative: the cast would turn it into an enormous length and the string
// constructor would throw.
std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The credits picture: a castle in its frame, drawn with "$", "," and "'".
// Edges: 8 spaces and 62 characters; the lines between: 6 spaces, then 66
// characters from side edge to side edge.
constexpr const char* picture[] = {
    "        ,$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$,",
    "      $                                                                $",
    "      $         $,$,$                ,$,                $,$,$          $",
    "      $         $$$$$               ,$$$,               $$$$$          $",
    "      $         $$$$$,$,$,$,$,$,$,$,$$$$$,$,$,$,$,$,$,$,$$$$$          $",
    "      $         $$$$$$$$$$$$$$$$$$$$$'''$$$$$$$$$$$$$$$$$$$$$          $",
    "      $         $$$$$$$$$$$$$$$$$$$'     '$$$$$$$$$$$$$$$$$$$          $",
    "      $         $$$$$$$$$$$$$$$$$$$       $$$$$$$$$$$$$$$$$$$          $",
    "      $ ,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,, $",
    "        '$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$'",
};

}  // namespace

void intro()
{
    con::clear_screen();
    std::string t;
    t += "\n";
    t += "\n╔" + repeat("═", 77) + "╗";
    // The margins and the 42 characters of the title must add up to the 77 of the bars above and
    // below (17 + 42 + 18), or the right edge moves out of line. A new title needs new margins.
    t += "\n║" + spaces(17) + "Programma di supporto per Master Ze.D.U.L." + spaces(18) + "║";
    t += "\n╚" + repeat("═", 77) + "╝";
    t += "\n\n" + spaces(30) + "<< Versione 1.0 >>";
    t += "\n\n\n";
    t += new_line(repeat("-<>", 26));
    t += "\n";
    t += "\n  Questo programma permette di velocizzare le operazioni in cui è richiesto";
    t += "\n     tirare dadi e consultare tabelle come ad esepio: lanciare incantesimi,";
    t += "\n         attaccare, compiere manovre statiche o in movimento, ecc ecc.";
    t += "\n  Inoltre il programma si attiene scrupolosamente alle regole e alle tabelle";
    t += "\nindicate nel manuale del gioco, per cui l'uso non comporta penalità o vantaggi";
    t += "\n    rispetto all'uso dei dadi se non una drastica riduzione dei tempi morti.";
    t += "\n";
    // The pattern of the upper rule turned round, with the same 78 characters (26 times 3).
    t += new_line(repeat("<>-", 26));
    t += "\n\n\n";
    t += "\n" + spaces(19) + "-■[ Premere un tasto per continuare. ]■-";
    con::print(t);
    con::read_key();
}

void derf()
{
    con::clear_screen();
    std::string t = "\n\n\n\n\n";
    t += "\n" + spaces(26) + "Grazie per aver giocato con Ze.D.U.L.!" + "\n\n";
    // Each row brings its own newline in front. After the two that end the thanks line, the first
    // one leaves two blank lines above the picture.
    for (const char* line : picture) {
        t += "\n";
        t += line;
    }
    t += "\n\n";
    con::print(t);
}

}  // namespace zedul
