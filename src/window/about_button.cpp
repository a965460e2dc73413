/*
 * Passes the freshly built about text to the window's message box.
 */
#include "window/about_text.h"
#include "window/form1.h"
#include "window/form1_window.h"

void Form1Logic::AboutButtonClick() { window_.ShowNote(AboutText()); }
