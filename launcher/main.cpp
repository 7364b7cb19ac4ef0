// hubra: the menu of the suite. Title screen, the main menu until option 9,
// credits, one last key.
#include "core/console/console.hpp"
#include "launcher/launcher.hpp"

int main()
{
    using namespace zedul;
    con::start();
    con::set_text_colour(con::blue);
    con::clear_screen();
    intro();
    while (menu() != menu_end) {
    }
    derf();
    con::read_key();
    con::finish();
    return 0;
}
