// SPDX-License-Identifier: MIT
#pragma once

#include "../LocaleScope.h"

#include <gtest/gtest.h>

// A test of one case of a table, run in the locale that the case names; the locale in force before
// is put back after it.
template <typename Case> class CaseInItsLocale : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(locale_.ok()) << "no locale " << this->GetParam().locale; }

private:
    LocaleScope locale_{this->GetParam().locale};
};
