// The translation unit that carries the test programs' shared precompiled
// headers (tests/pch/TestPch.h, tests/pch/TestQtPch.h); it has no code.
