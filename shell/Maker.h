#pragma once

// The maker's support page, shown in the one-line system error messages and in About.
inline constexpr const char* kSupportAddress = "https://support.brackwell-lab.example";
