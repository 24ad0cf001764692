zq_add_fuzzer(NAME fuzz_setup_file SOURCES fuzz_setup_file.cpp LIBS zq_data)
