#pragma once
// Labels show their text as it stands. A QLabel left to guess renders anything that looks like
// markup ("<b>", a captive portal's page in place of a version text) and folds runs of blanks;
// texts from the server, files or the user reach many labels, so the guess is switched off for
// every label of the program when it is first shown: the one rule, so that no label has to
// remember it (the navigator installs it, and the customer screen, which has none). A label that
// is meant to hold markup says so with Qt::RichText and escapes what it takes from outside.

class QLabel;

namespace platform::ui {

// Installs the rule for the whole program; once is enough, more calls do nothing.
void showLabelsAsPlainText();

// The rule for one label: a label still guessing becomes plain text.
void plainUnlessRich(QLabel *label);

} // namespace platform::ui
