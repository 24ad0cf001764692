// Replaced by the simulated system.
