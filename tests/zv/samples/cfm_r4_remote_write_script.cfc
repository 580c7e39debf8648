component {
    remote string function put(required string path, required string body) {
        fileWrite(expandPath(arguments.path), arguments.body);
        return "ok";
    }
}
