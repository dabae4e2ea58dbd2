#pragma once

#include "cfileerror.h"
#include "filetree.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

enum FileCreationMode : int32_t
{
    kFileFind = 0,
    kFileFindOrCreateFile = 1,
    kFileFindOrCreateFolder = 2,
};

// 1 is read only; every other value reads and writes.
enum FileAccessMode : int32_t
{
    kFileReadOnly = 1,
    kFileReadWrite = 2,
};

enum FileSeekMode : int32_t
{
    kFileSeekFromStart = 0,
    kFileSeekFromCurrent = 1,
    kFileSeekFromEnd = 2,
};

enum FileSpecialFolder : int32_t
{
    kFolderLocalPresets = 0,            // first of $XDG_DATA_DIRS
    kFolderLocalApplicationSupport = 1, // first of $XDG_DATA_DIRS
    kFolderLocalDocuments = 2,          // none on Linux
    kFolderUserPresets = 3,             // $XDG_DATA_HOME
    kFolderUserApplicationSupport = 4,  // $XDG_DATA_HOME
    kFolderUserDocuments = 5,           // XDG_DOCUMENTS_DIR
    kFolderUserTemporary = 6,           // a private folder made for this process
    kFolderUserTrash = 7,               // the files folder of the trash, once it exists
};

// A file or folder on disk: a reference to an existing item, at most one open handle on
// its contents and the code of the last error (CFileError). Failures never throw; an
// object without a reference stays usable and answers 1 or an empty value.
// One thread at a time.
class CFile
{
public:
    // The Unix time of 1 January 1900 00:00 GMT; file times count seconds from it.
    static constexpr double mJan1st1900 = -2208988800.0;

    CFile();
    explicit CFile(const FileRef* ref);
    // Below `parent`, or from the root folder when there is none.
    CFile(const FileRef* parent, const std::string& path, int32_t mode);
    CFile(const std::string& path, int32_t mode);
    CFile(FileSpecialFolder folder, const std::string& path, int32_t mode);
    explicit CFile(FileSpecialFolder folder);
    // The copy refers to the same item and is not open.
    CFile(const CFile& other);
    CFile& operator=(const CFile& other);
    virtual ~CFile();

    virtual int32_t create(FileSpecialFolder folder, const std::string& path, int32_t mode, int32_t access);
    // A parent that is given must be an existing folder (else 1), unless the path is absolute.
    // A find (mode 0) never makes folders.
    virtual int32_t create(CFile* parent, const std::string& path, int32_t mode, int32_t access);
    virtual int32_t createOne(CFile* parent, const std::string& name, int32_t mode, int32_t access);
    virtual int32_t create(const std::string& path, int32_t mode, int32_t access);
    // Never overwrites; no object when the copy failed (see getLastError).
    virtual std::unique_ptr<CFile> copyTo(const std::string& folderPath, const std::string& newName);
    virtual CFile* moveTo(const std::string& folderPath, const std::string& newName);
    // Never replaces an existing item: that answers 10.
    virtual int32_t rename(const std::string& newName, bool keepExtension, bool makeUnique);
    virtual int32_t setFileCreatorAndType(uint32_t creator, uint32_t type);
    virtual uint32_t getFileCreator();
    virtual uint32_t getFileType();
    virtual bool isEqual(const CFile& other) const;
    // On failure the object keeps its old reference and the error is answered.
    virtual int32_t moveToTrash();
    virtual int32_t deletePermanently();
    // Deletes everything in the folder, hidden items included, then the folder; answers
    // 0 only when the folder is gone.
    virtual int32_t deleteDirectoryTree();
    virtual const FileRef* getFileRef() const;
    virtual bool exists() const;
    virtual bool isFolder() const;
    virtual uint64_t getSize() const;
    virtual bool getEOF();
    virtual std::string getName(bool withExtension);
    virtual std::string getFullPath();
    virtual std::string getPathWithoutName();
    virtual std::string getExtension();
    virtual std::string getCommonPath(const std::string& otherPath);
    // Seconds since mJan1st1900. Without a birth time from the file system, the creation
    // time is the earlier of the content and attribute change times.
    virtual void getFileTimes(double& creation, double& modification, double& access);
    virtual double getCreationTime();
    virtual double getModificationTime();
    virtual double getAccessTime();
    virtual std::string getCreationTimeString();
    virtual std::string getModificationTimeString();
    virtual std::string getAccessTimeString();
    // Date and time in the style of the user's locale ($LC_ALL, $LC_TIME, $LANG).
    static std::string getTimeAsString(double seconds);
    // Regular files only: a folder answers 4, a FIFO or device 11 without blocking.
    virtual int32_t open(int32_t access);
    virtual int32_t close();
    virtual int32_t clear();
    virtual uint64_t read(uint8_t* buffer, uint64_t count);
    // The bytes from the current position to the end, and their number in `size`; no
    // buffer when there are none.
    virtual std::unique_ptr<uint8_t[]> readAll(uint64_t& size);
    virtual uint64_t write(const uint8_t* buffer, uint64_t count);
    virtual uint64_t read(char* buffer, uint64_t count);
    virtual uint64_t write(const char* buffer, uint64_t count);
    // Answers `offset` on success and 0 on failure, so a seek to 0 is told apart by getLastError.
    virtual int64_t seek(int32_t mode, int64_t offset);
    virtual int64_t getPosition();
    virtual int32_t revealInFileManager();
    static std::string createUniqueName(const CFile* folder, const std::string& name);
    static std::string createUniqueName(const std::string& folderPath, const std::string& name);
    static std::string createValidFileName(const std::string& name);
    virtual int32_t getLastError() const { return lastError; }
    virtual void init();
    virtual std::unique_ptr<FileRef> getSpecialFolder(int32_t folder);
    virtual int32_t deleteRecursively(const FileRef& folder);
    // Maps a file-routine result through the one table; 0 leaves the last error as it is.
    virtual int32_t handleSystemError(int result);

    // A self-test of the operations above that prints each step to `out` (when not null). It works in a
    // new folder of its own inside `folder` (the private temporary folder when empty),
    // never at the root, and removes all it made. True when every step passed.
    static bool test(const std::string& folder = std::string(), std::FILE* out = stdout);

private:
    bool checkOpen();
    std::string parentPath() const;

    std::unique_ptr<FileRef> ref;
    int fd = -1;
    int32_t lastError = kFileNotCreated;
};
