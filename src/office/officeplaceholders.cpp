/*
 * Builds the mail menu with a translated title and no actions.
 */
#include "officeplaceholders.h"

SendMailMenu::SendMailMenu(QWidget* parent) : QMenu(tr("Email"), parent) {}
