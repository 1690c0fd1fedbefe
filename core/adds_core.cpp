/*
 * Builds the shared AddsCore once, so a factory must be set before first use.
 */
#include "core/adds_core.h"

namespace {
AddsCore* (*g_factory)() = nullptr;
}

AddsCore& AddsCore::Shared() {
  static AddsCore* shared = g_factory ? g_factory() : new AddsCore();
  return *shared;
}

void AddsCore::SetSharedFactory(AddsCore* (*factory)()) { g_factory = factory; }
