#pragma once

// Connects standard output and standard error to a console. On Windows the GUI program attaches
// to its parent's console (or opens one under a debugger); here the streams already are the
// terminal's, so there is nothing to do.
void AttachConsole();
