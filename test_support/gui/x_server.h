#pragma once
// Set by the window-test main of an XVFB test program: true when no X
// server could be started, so the tests that need one skip.
extern bool g_noXServer;
bool XServerMissing();
