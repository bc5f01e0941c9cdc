// The committed traces of the headless runs (a line a step, each part's logic
// hash in hexadecimal, in tests/fixtures/traces/) and the copies each build
// writes beside itself for the test script to compare across builds.
#pragma once

#include <string>
#include <vector>

#include "session/logic_hash.h"

using LogicTrace = std::vector<LogicHash>;

std::string committedTracePath (const std::string &name);
void writeTrace (const std::string &path, const LogicTrace &hashes);
// Fails the test at a line that is not a trace line.
LogicTrace readTrace (const std::string &path);

// Writes the build's copy; a trace changes only with the sample data or the
// logic, so the committed one is renewed only on purpose: a run with
// QIV_RENEW_TRACES=1.
void keepTrace (const std::string &name, const LogicTrace &hashes);

// Where two traces first differ: "step N, part P", or "step N, one ended"
// when one ends there; empty when they agree as far as the shorter goes and,
// with `whole`, are as long.
std::string traceDifference (const LogicTrace &expected, const LogicTrace &actual, bool whole);

// The hashes against the committed trace, a failure naming the first step
// and part that differ; `whole` when they must run to the trace's end.
void expectTraced (const std::string &name, const LogicTrace &hashes, bool whole);
