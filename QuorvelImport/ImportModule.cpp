// The import library (ZIP reader, document text, chat-export detection, share import) grows here.
