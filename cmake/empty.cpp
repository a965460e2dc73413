// Keeps a subsystem library valid while one of its source folders is empty.
