// The program's command line: --help and --version answer and end the
// program before any window exists; Qt's own options (-platform, -style, ...)
// are taken by the application object as always; anything else is an error.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The arguments to build the application object from: argv as given, and
// when they ask for help or the version, the minimal platform added last (the
// last -platform counts), so that the answer needs no display; else, where
// `platform` is not empty (start_platform's choice), that one. The list ends
// with a null pointer, as argv does; its strings are argv's own, static or
// the object's. The application object takes argc by reference and keeps
// both.
struct ApplicationArguments {
  std::vector<char*> argv;
  int argc = 0;
  bool text_only = false;
  std::unique_ptr<std::string> platform;  // the -platform value added
};
ApplicationArguments application_arguments(int argc, char* argv[], const std::string& platform = {});

// Where a window is to start but there is nothing to show it on (neither
// DISPLAY nor WAYLAND_DISPLAY, no platform chosen by QT_QPA_PLATFORM,
// -platform or -display), the line that says so, for standard error:
// "brackwood: cannot open a display: ...". Empty where a display may be had
// or the arguments ask only for text. `variable` reads the environment.
std::string missing_display_message(int argc, char* argv[], const char* (*variable)(const char* name));

// Whether a display answers: an X11 display by its name (empty: none named),
// or the Wayland display that WAYLAND_DISPLAY names (wayland-0 where unset);
// and the platforms that Qt would find.
struct DisplayProbe {
  std::function<bool(const std::string& name)> x11_answers;
  std::function<bool()> wayland_answers;
  // The names (keys) of the platform plug-ins in Qt's plug-in folders, and
  // in `folder` where one is named (-platformpluginpath,
  // QT_QPA_PLATFORM_PLUGIN_PATH). Asked only for a platform other than X11
  // (xcb) and Wayland, which are probed instead; unset: any is taken.
  std::function<std::vector<std::string>(const std::string& folder)> platforms;
  // Connects to each display and disconnects at once, through the libraries
  // that Qt's platform plug-ins load (looked up at run time, not linked),
  // silencing what they print on the way (libwayland-client's complaint of
  // a missing XDG_RUNTIME_DIR, once a try); reads the plug-ins' metadata
  // without loading them.
  static DisplayProbe connecting();
};

// Where a window is to start, the platform to start it on. The platforms
// that Qt would try (-platform, else QT_QPA_PLATFORM, a list separated by
// ';', else Wayland and X11) are tried in turn: a display that doesn't
// answer, or a platform that isn't there, is passed over, and the first
// that is left is taken. Checked before Qt's platform plug-in would end the
// program (with an abort, blaming the installation) or print its failures.
struct StartPlatform {
  // Where none is left, the line for standard error: "brackwood: cannot
  // reach the ..." with the displays tried and how to choose another, else
  // "brackwood: no platform 'NAME' here ..." with the platforms there are.
  std::string error;
  // Where one was passed over, the entry taken (as given, with its
  // options), for Qt's -platform; empty: Qt's own choice stands.
  std::string platform;
};
StartPlatform start_platform(int argc, char* argv[], const char* (*variable)(const char* name),
                             const DisplayProbe& probe);

// Reads the application's arguments, with Qt's own options already taken
// out. Help and the version are printed to standard output and an unknown
// option or a stray argument is reported on standard error; each of these
// ends the program (status 0 for an answer, 1 for an error). Returns when
// the window is to start. text_only is application_arguments' verdict.
void process_command_line(bool text_only);

}  // namespace ui
