zq_add_fuzzer(NAME fuzz_sim_system SOURCES fuzz_sim_system.cpp LIBS zq_platform)
