#include "platform/run_time_fault.h"

namespace {

// The PC's texts of its error numbers.
struct ErrorName {
  int16_t number;
  const char* text;
};
constexpr ErrorName kErrorNames[] = {
    {1, "NEXT without FOR"},        {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},    {4, "Out of DATA"},
    {5, "Illegal Function Call"},   {6, "Overflow"},
    {7, "Out of Memory"},           {9, "Subscript out of range"},
    {10, "Duplicate Definition"},   {11, "Division by Zero"},
    {13, "Type Mismatch"},          {14, "Out of String Space"},
    {24, "Device Timeout"},         {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},     {30, "WEND without WHILE"},
    {50, "FIELD overflow"},         {52, "Bad File Number"},
    {53, "File not found"},         {54, "Bad File Mode"},
    {55, "File already OPEN"},      {57, "Device I/O Error"},
    {58, "File Already Exists"},    {61, "Disk Full"},
    {62, "Input Past End"},         {63, "Bad record number"},
    {64, "Bad file name"},          {67, "Too many files"},
    {68, "Device unavailable"},     {70, "Permission denied"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

}  // namespace

std::string ErrorText(int16_t errorNumber) {
  for (const ErrorName& name : kErrorNames) {
    if (name.number == errorNumber) return name.text;
  }
  return "Undefined error";
}
