// Test helper: one environment variable's value, kept to be put back by
// restore() or at the end of scope, so a test that changes it leaves later
// tests in the process as they were.
#ifndef GROVIX_TESTS_SAVED_ENV_H
#define GROVIX_TESTS_SAVED_ENV_H

#include <stdlib.h>

#include <string>

struct saved_env {
    std::string name, value;
    bool had = false, kept = false;

    saved_env() = default;
    saved_env(const saved_env &) = delete;
    saved_env &operator=(const saved_env &) = delete;
    // A failed assertion returns before the test puts the value back.
    ~saved_env() { restore(); }

    void save(const char *var)
    {
        name = var;
        const char *v = getenv(var);
        had = v != NULL;
        value = v ? v : "";
        kept = true;
    }

    // Puts the saved value back (or removes the variable) once.
    void restore()
    {
        if (!kept)
            return;
        kept = false;
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

#endif
