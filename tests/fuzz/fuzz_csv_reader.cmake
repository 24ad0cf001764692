zq_add_fuzzer(NAME fuzz_csv_reader SOURCES fuzz_csv_reader.cpp LIBS zq_data)
