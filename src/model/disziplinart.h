// The discipline numbers of the rules: singles, pairs, teams of four and
// six on the artistic cycle, teams of four and six on the unicycle, and 0
// for no discipline. Widgets that let the user pick a discipline announce
// it as this type; a number the rules database adds beyond these travels
// unchanged (the type holds any int).
#pragma once

#include <QMetaType>

enum DISZIPLINART : int {
    DisziNone = 0,
    Diszi1erKunst = 1,
    Diszi2erKunst = 2,
    Diszi4erKunst = 4,
    Diszi4erEinrad = 5,
    Diszi6erKunst = 6,
    Diszi6erEinrad = 7
};

Q_DECLARE_METATYPE(DISZIPLINART)
