// The closing prompt of the function programs as the screen shows it,
// written out here once for every screen test that waits for it.
#pragma once

#include <string>

inline const std::string closing_prompt =
    "-■[ Invio: nuova · r ripeti · s risultati · a applica · c scontro · f esci ]■-";
