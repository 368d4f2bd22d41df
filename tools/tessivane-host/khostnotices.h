#pragma once

// Qt and Chromium print notices of their own on every run of the program ("QStandardPaths:
// XDG_RUNTIME_DIR not set ...", "Sandboxing disabled by user."): they say nothing about
// the page and hide what does. Unless verbose, they are left out; every other message
// goes where Qt sends it.
namespace hostnotices {

void install(bool verbose);

} // namespace hostnotices
