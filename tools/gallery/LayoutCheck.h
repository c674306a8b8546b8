#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a person would see wrong in a dialog as it is shown: a control that
// reaches outside the dialog, a text that does not fit its control in the
// control's own font (the last line or the last word cut off), two controls on
// top of each other, or a control that crosses the frame of a group box. One
// line per problem, naming the controls by id; none when the layout is sound.
std::vector<std::string> LayoutProblems(HWND dialog);
