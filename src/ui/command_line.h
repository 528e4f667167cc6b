// The program's command line: --help and --version answer and end the
// program before any window exists; Qt's own options (-platform, -style, ...)
// are taken by the application object as always; anything else is an error.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

// The arguments to build the application object from: argv as given, and
// when they ask for help or the version, the minimal platform added last (the
// last -platform counts), so that the answer needs no display. The list ends
// with a null pointer, as argv does; its strings are argv's own or static.
// The application object takes argc by reference and keeps both.
struct ApplicationArguments {
  std::vector<char*> argv;
  int argc = 0;
  bool text_only = false;
};
ApplicationArguments application_arguments(int argc, char* argv[]);

// Where a window is to start but there is nothing to show it on (neither
// DISPLAY nor WAYLAND_DISPLAY, no platform chosen by QT_QPA_PLATFORM,
// -platform or -display), the line that says so, for standard error:
// "brackwood: cannot open a display: ...". Empty where a display may be had
// or the arguments ask only for text. `variable` reads the environment.
std::string missing_display_message(int argc, char* argv[], const char* (*variable)(const char* name));

// Whether a display answers: an X11 display by its name (empty: none named),
// or the Wayland display that WAYLAND_DISPLAY names (wayland-0 where unset).
struct DisplayProbe {
  std::function<bool(const std::string& name)> x11_answers;
  std::function<bool()> wayland_answers;
  // Connects to each and disconnects at once, through the libraries that
  // Qt's platform plug-ins load (looked up at run time, not linked).
  static DisplayProbe connecting();
};

// Where a window is to start on a display that doesn't answer, the line
// that says which display could not be reached and how to choose another,
// for standard error: "brackwood: cannot reach ...". Checked before Qt's
// platform plug-in would end the program: the platforms that Qt would try
// (-platform, else QT_QPA_PLATFORM, a list separated by ';', else Wayland
// and X11) are tried in turn, and the line is made only when none answers.
// Platforms other than X11 (xcb) and Wayland are Qt's to open. Empty where
// the arguments ask only for text.
std::string unreachable_display_message(int argc, char* argv[], const char* (*variable)(const char* name),
                                        const DisplayProbe& probe);

// Reads the application's arguments, with Qt's own options already taken
// out. Help and the version are printed to standard output and an unknown
// option or a stray argument is reported on standard error; each of these
// ends the program (status 0 for an answer, 1 for an error). Returns when
// the window is to start. text_only is application_arguments' verdict.
void process_command_line(bool text_only);

}  // namespace ui
