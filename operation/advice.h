// The words a process's texts use, chosen once at start by its front end. A terminal's texts
// name the commands, options and bitstream fields its user types and reads; a window's name the
// controls to choose instead, and say in plain words what a field holds. A text that differs
// comes as a pair, both forms in the catalogue.
#pragma once

namespace tolva {

enum class Wording { kCommandLine, kWindow };

// Makes every later text come in `wording`; tolva-cli keeps the default, the command line's.
void UseWording(Wording wording);
Wording CurrentWording();

// Of a text in its two forms (each marked N_), the one for the process's wording, translated.
const char* Worded(const char* command_line, const char* window);

}  // namespace tolva
