// Keeps a library whose folder holds no sources yet linkable.
