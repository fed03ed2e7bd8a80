// The player's settings file: one `option = value` a line for the options a player keeps
// from one run to the next (scale, fullscreen, aspect, quiet, joystick, pad keys and their
// keys). The command line is applied after it, so it wins.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/zor32run/zor32run.conf, or ~/.config/zor32run/zor32run.conf when
// XDG_CONFIG_HOME is unset, empty or not absolute; "" when neither place can be named.
std::string settings_path();

// Applies the settings of `path` to `options`. A line that is not understood is reported
// in one line on stderr, with the file and line number, and ignored. Returns false when
// the file cannot be read (a missing file in the usual place is not an error).
bool load_settings(const std::string& path);
