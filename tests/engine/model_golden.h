// Golden files written by the independent models in tests/models: where they
// live, how they are read, and the check that the committed file is what the
// model writes today.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

inline std::string modelGoldenPath (const std::string &name)
{
    return std::string (QIV_SOURCE_DIR) + "/tests/fixtures/golden/" + name;
}

// Floats are equal as numbers; the sign of a zero is not compared.
inline bool sameModelFloat (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

inline void expectModelWritesGolden (const std::string &program, const std::string &name)
{
    ChildResult model = runProgram ({ program }, ".");
    ASSERT_EQ (model.exitStatus, 0) << model.errors;
    std::string committed = readWholeFile (modelGoldenPath (name));
    ASSERT_FALSE (committed.empty ()) << modelGoldenPath (name);
    EXPECT_TRUE (model.output == committed) << "the model's output differs from " << modelGoldenPath (name)
                                            << "; regenerate it with " << program << " > " << name;
}
