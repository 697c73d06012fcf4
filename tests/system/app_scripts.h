// Key scripts for whole runs of the interview programs with many
// applications, and the answers they type.  Application i (from 0) types
// answers of varied lengths (some empty, some longer than their fields) and
// an abbreviation of its own, so that every application writes its own file.
#pragma once

#include <string>
#include <vector>

namespace systest {

// Two characters, distinct for i < 1296: the file name's abbreviation.
std::string abbreviation(int i);

// memberapp: 17 form answers (the fourth is the abbreviation), 4 for the
// artist's questionnaire, 9 references.
std::vector<std::string> member_answers(int i);
// From the start (PC speaker, the opening prompt) through `applications`
// artist applications to Esc in the menu.
std::string member_keys(int applications);

// boardapp: the 33 answers in asking order (the second is the abbreviation).
std::vector<std::string> board_answers(int i);
// From the start (PC speaker, the introduction) through `applications`
// applications, each begun from the menu, to Esc.
std::string board_keys(int applications);

}  // namespace systest
