zq_add_fuzzer(NAME fuzz_digit_format SOURCES fuzz_digit_format.cpp LIBS zq_widgets Qt5::Test)
