console.log("before the throw");
throw {reason: "page gave up"};
