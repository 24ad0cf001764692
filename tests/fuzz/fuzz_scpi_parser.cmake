zq_add_fuzzer(NAME fuzz_scpi_parser SOURCES fuzz_scpi_parser.cpp LIBS zq_scpi)
