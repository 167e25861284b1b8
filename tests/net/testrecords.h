// Records of the program for the network tests: a judgement with every field
// set, and the comparison of a judgement received in a whole judgement body
// with the one sent.
#pragma once

#include "model/wertung.h"

// A judgement with every field set, the ones the body does not carry too;
// seed changes every carried value.
Wertung_t sampleWertung(int seed);

// The fields a whole judgement carries are equal; the others are zero and
// the jury is jury. Fails the running test (check QTest::currentTestFailed()).
void compareCarried(const Wertung_t& got, const Wertung_t& sent, int jury);
