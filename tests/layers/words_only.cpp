// Compiled by the test Layers.WordsSeeNoConsole with the include folders
// of zedul_words and nothing else: the words' header, and all that it
// includes from the libraries under them, is found; the console's header,
// which the words do not link, is not.
#include "tables/words.hpp"

#if __has_include("core/console.hpp")
#error "the console's header reaches a library that does not link it"
#endif
