${Runtime.getRuntime().exec(param.cmd)}
