// The committed traces of the headless runs (one logic hash a step, a line
// each in hexadecimal, in tests/fixtures/traces/) and the copies each build
// writes beside itself for the test script to compare across builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string committedTracePath (const std::string &name);
void writeTrace (const std::string &path, const std::vector<uint64_t> &hashes);
std::vector<uint64_t> readTrace (const std::string &path);

// Writes the build's copy; a trace changes only with the sample data or the
// logic, so the committed one is renewed only on purpose: a run with
// QIV_RENEW_TRACES=1.
void keepTrace (const std::string &name, const std::vector<uint64_t> &hashes);

// The hashes against the committed trace, a failure naming the first step
// that differs; `whole` when they must run to the trace's end.
void expectTraced (const std::string &name, const std::vector<uint64_t> &hashes, bool whole);
