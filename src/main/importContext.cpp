#include "main/importContext.h"

namespace importer {

// Builds a fresh context: every map is empty, the other fields take the struct's defaults, and the
// fixed table maps legacy time-zone ids to zone names. Ids absent from it, such as 5 or 9, give
// companies an empty zone through Lookup.
ImportContext NewImportContext() {
  ImportContext ctx;
  ctx.timeZones = {
      {1, "Europe/Moscow"},        {2, "Europe/London"},
      {3, "Asia/Yekaterinburg"},   {4, "Europe/Amsterdam"},
      {6, "America/New_York"},     {7, "America/Los_Angeles"},
      {8, "Europe/Istanbul"},      {10, "Pacific/Tahiti"},
      {11, "America/Yakutat"},     {12, "America/Phoenix"},
      {13, "America/Menominee"},   {14, "America/Puerto_Rico"},
      {16, "Pacific/Niue"},        {17, "America/Argentina/Buenos_Aires"},
      {18, "America/Noronha"},     {19, "America/Scoresbysund"},
      {20, "Asia/Tbilisi"},        {21, "Asia/Almaty"},
      {22, "Asia/Krasnoyarsk"},    {23, "Asia/Shanghai"},
      {24, "Asia/Yakutsk"},        {25, "Asia/Vladivostok"},
      {26, "Asia/Srednekolymsk"},  {27, "Asia/Anadyr"},
      {28, "Pacific/Fiji"},        {29, "Pacific/Apia"},
  };
  return ctx;
}

}  // namespace importer
