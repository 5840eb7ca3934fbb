#pragma once
// The class library's printer object. Made without an application it
// stands for the system's default printer; its device context, page set-up
// and print jobs come with the printing of pictures and pages.

class TApplication;

class TPrinter {
 public:
  explicit TPrinter(TApplication* application = nullptr) : application_(application) {}
  virtual ~TPrinter() = default;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  TApplication* GetApplication() const { return application_; }

 private:
  TApplication* application_;
};
