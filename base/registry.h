#pragma once
// CRegistry: one connection to a registry root with one open sub key at a
// time. Every operation answers true or false and keeps the error code of
// its last system call (87 for a missing argument, 1064 when the call threw).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

class CRegistry {
 public:
  CRegistry();
  virtual ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  virtual bool Close();
  virtual bool Connect(HKEY root, const char* computer = nullptr);
  virtual bool CreateKey(const char* subKey, const char* keyClass = nullptr, DWORD options = REG_OPTION_NON_VOLATILE,
                         REGSAM access = KEY_ALL_ACCESS, const SECURITY_ATTRIBUTES* security = nullptr,
                         DWORD* disposition = nullptr);
  virtual bool DeleteValue(const char* name);
  virtual bool EnumKey(DWORD index, std::string& name, std::string& keyClass);
  virtual bool EnumValue(DWORD index, std::string& name, DWORD& type, BYTE* data, DWORD& size);
  virtual bool Flush();
  virtual void GetKeyClass(std::string& out) const;
  virtual void GetMachineName(std::string& out) const;
  virtual bool GetDWordValue(const char* name, DWORD& out);
  virtual std::int32_t GetErrorCode() const;
  virtual void GetKeyName(std::string& out) const;
  virtual DWORD GetSubKeyCount() const;
  virtual DWORD GetValueCount() const;
  virtual void GetRootName(std::string& out) const;
  virtual bool GetKeySecurity(SECURITY_INFORMATION info, void* descriptor, DWORD& size);
  virtual bool GetStringValue(const char* name, std::string& out);
  virtual bool GetMultiStringValue(const char* name, std::vector<std::string>& out);
  virtual bool ReadDWordValue(const char* name, DWORD& out);
  virtual bool ReadStringValue(const char* name, std::string& out);
  virtual bool ReadStringList(const char* name, std::vector<std::string>& out);
  virtual bool LoadHive(const char* subKey, const char* file);
  virtual bool NotifyChange(void* event, DWORD filter, bool watchSubtree, bool asynchronous);
  virtual bool OpenKey(const char* subKey, REGSAM access);
  virtual bool QueryInfo();
  virtual bool QueryValue(const char* name, DWORD& type, BYTE* data, DWORD& size);
  virtual bool ReplaceKey(const char* subKey, const char* newFile, const char* oldFile);
  virtual bool RestoreKey(const char* file, DWORD flags);
  virtual bool SaveKey(const char* file, const SECURITY_ATTRIBUTES* security = nullptr);
  virtual bool SetDWordValue(const char* name, DWORD value);
  virtual bool SetKeySecurity(SECURITY_INFORMATION info, void* descriptor);
  virtual bool SetStringValue(const char* name, const std::string& value);
  virtual bool SetMultiStringValue(const char* name, const std::vector<std::string>& values);
  virtual bool WriteDWordValue(const char* name, DWORD value);
  virtual bool WriteStringList(const char* name, const std::vector<std::string>& values);
  virtual bool WriteStringValue(const char* name, const std::string& value);
  virtual bool SetValue(const char* name, DWORD type, const BYTE* data, DWORD size);
  virtual bool UnloadHive(const char* subKey);

 protected:
  void Reset();
  // Stores a system call's code and answers whether it succeeded.
  bool Result(LONG code);

  HKEY openKey_ = nullptr;
  HKEY rootKey_ = nullptr;
  std::int32_t errorCode_ = 0;
  std::string className_;
  std::string machineName_;
  std::string keyName_;
  std::string rootName_;
  DWORD subKeyCount_ = 0;
  DWORD valueCount_ = 0;
  DWORD longestSubKeyName_ = 0;
  DWORD longestClass_ = 0;
  DWORD longestValueName_ = 0;
  DWORD longestValueData_ = 0;
  DWORD securityDescriptorSize_ = 0;
  FILETIME lastWriteTime_{};
};

// Deletes a key with all its sub keys; the system error code of the last step.
LONG DeleteKeyTree(HKEY parent, const char* subKey);
