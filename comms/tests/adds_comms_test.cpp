/*
 * Checks at the type level that AddsComms derives from both topic classes.
 */
#include "comms/adds_comms.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(AddsComms, JoinsItsTopicParts) {
  EXPECT_TRUE((std::is_base_of_v<AddsNet, AddsComms>));
  EXPECT_TRUE((std::is_base_of_v<AddsSerial, AddsComms>));
}
