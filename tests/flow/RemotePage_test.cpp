#include "flow/RemotePage.h"

#include <gtest/gtest.h>

namespace hh {
namespace {

TEST(RemotePage, OnlyTheExactWordOffSwitchesAdvertisementsOffAndHtmlOrNothingChangesNothing) {
    struct Case {
        std::string_view body;
        RemotePageVerdict expected;
    };
    const Case cases[] = {
        {"off", RemotePageVerdict::AdsOff},
        {"on", RemotePageVerdict::AdsOn},
        {"off\n", RemotePageVerdict::AdsOn},
        {"OFF", RemotePageVerdict::AdsOn},
        {" off", RemotePageVerdict::AdsOn},
        {"", RemotePageVerdict::Ignore},
        {"<!DOCTYPE html><p>off</p>", RemotePageVerdict::Ignore},
        {"<!doctype html>", RemotePageVerdict::Ignore},
        {std::string_view("off\0", 4), RemotePageVerdict::AdsOn},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadRemotePage(c.body), c.expected) << LoggablePageBody(c.body);
}

TEST(RemotePage, TheLoggedBodyEscapesControlCharactersAndStopsAfterTwoHundredCharacters) {
    EXPECT_EQ(LoggablePageBody("a\nb\tc\x01"), "a\\nb\\tc\\x01");
    EXPECT_EQ(LoggablePageBody(std::string(250, 'x')), std::string(200, 'x'));
    // Two-byte characters count once each and are never cut in half.
    std::string cyrillic;
    for (int i = 0; i < 210; ++i) cyrillic += "\xd0\x96";
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "\xd0\x96";
    EXPECT_EQ(LoggablePageBody(cyrillic), expected);
}

}  // namespace
}  // namespace hh
