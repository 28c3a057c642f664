// The translation unit that carries the test programs' shared precompiled
// header (tests/pch/TestPch.h); it has no code of its own.
