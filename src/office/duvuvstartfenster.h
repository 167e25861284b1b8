// The office's start window (phase 0): the title band, the program's logo,
// the three phase buttons "Vorbereitung" (1), "Durchführung" (3) and
// "Optionen" (2), the version and a quit button. With a parent, a phase
// button asks the parent's setMainWindow(int) for its phase.
#pragma once

#include <QWidget>

class QButtonGroup;

class DuvuvStartFenster : public QWidget
{
    Q_OBJECT

public:
    explicit DuvuvStartFenster(QWidget* parent);

    // The program's logo, 160 x 160 pixels, drawn by the program.
    static QPixmap logo();

    QButtonGroup* phaseButtons() const { return m_group; }

private:
    QButtonGroup* m_group;
};
