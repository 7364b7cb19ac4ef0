// sibra: resistance rolls against spells, one after another, until "f".
#include "core/console/console.hpp"
#include "resistance/roll/resistance.hpp"

int main()
{
    using namespace zedul;
    con::start();
    // trs puts this same blue back after each box, so the two must agree.
    con::set_text_colour(con::blue);
    for (;;) {
        trs();
        // When input ends trs returns early, perhaps with no box shown, so the loop stops before
        // asking for a key.
        if (con::input_ended()) {
            break;
        }
        con::print("\n");
        con::print("\n          -■[ Premere un tasto per continuare, 'f' per terminare. ]■-   ");
        const int key = con::read_key();
        if (key == 'f' || key == con::key_end) {
            break;
        }
    }
    con::finish();
    return 0;
}
