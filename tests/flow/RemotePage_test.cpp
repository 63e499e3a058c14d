/*
 * Checks how the remote page's body becomes a verdict on advertisements, and how it is made fit
 * for the log. Both functions work on the bytes passed in, so no engine or server is needed.
 */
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
    // The last case gives its length of 4 explicitly. Without it the view would end at the zero
    // byte and read as a plain "off".
    for (const Case& c : cases) EXPECT_EQ(ReadRemotePage(c.body), c.expected) << LoggablePageBody(c.body);
}

TEST(RemotePage, TheLoggedBodyIsBoundedInBytesAndEscapesAnythingNotPrintable) {
    EXPECT_EQ(LoggablePageBody("a\nb\tc\x01"), "a\\nb\\tc\\x01");
    EXPECT_EQ(LoggablePageBody(std::string(250, 'x')), std::string(200, 'x') + "... (250 bytes)");
    // Multi-byte characters count by their bytes and are never cut in half.
    std::string cyrillic;
    // Each letter takes two bytes, so the limit of 200 bytes keeps 100 of the 30000 letters, and
    // the full size is 60000.
    for (int i = 0; i < 30000; ++i) cyrillic += "\xd0\x96";
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "\xd0\x96";
    EXPECT_EQ(LoggablePageBody(cyrillic), expected + "... (60000 bytes)");
    EXPECT_EQ(LoggablePageBody("\xc2\x85next line \xff"), "\\u{0085}next line \\xff") << "C1 and invalid bytes";
}

}  // namespace
}  // namespace hh
